# SPDX-License-Identifier: MIT
# Cross build for Linux AArch64 with Debian's g++-aarch64-linux-gnu, run
# under qemu-aarch64: linux-cross.cmake with this triple.
set(CTOF_TRIPLE aarch64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)

# SPDX-License-Identifier: MIT
# Cross build for Linux with Debian's g++-<triple>, the triple taken from the
# cache variable CTOF_TRIPLE (or the environment variable of that name):
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/linux-cross.cmake -DCTOF_TRIPLE=s390x-linux-gnu ...
# The built programs run under qemu-user (ctest prefixes them with the
# emulator), which finds the target's dynamic loader and libraries under -L.
# 32-bit x86 needs no emulator: its programs are linked statically and run
# on an x86-64 host as they are.
if(NOT CTOF_TRIPLE)
  set(CTOF_TRIPLE "$ENV{CTOF_TRIPLE}")
endif()
if(NOT CTOF_TRIPLE)
  message(FATAL_ERROR "linux-cross.cmake: set CTOF_TRIPLE, e.g. -DCTOF_TRIPLE=s390x-linux-gnu")
endif()
set(CTOF_TRIPLE "${CTOF_TRIPLE}" CACHE STRING "Target triple of the cross build")
# The checks of project() configure projects of their own; they see the
# triple too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES CTOF_TRIPLE)

string(REGEX REPLACE "-.*" "" arch "${CTOF_TRIPLE}")
# qemu names some processors otherwise than the triple does.
set(qemu_arch ${arch})
if(arch MATCHES "^i.86$")
  set(qemu_arch "")
elseif(arch STREQUAL "powerpc64")
  set(qemu_arch ppc64)
elseif(arch STREQUAL "powerpc64le")
  set(qemu_arch ppc64le)
elseif(arch MATCHES "^arm")
  set(qemu_arch arm)
endif()

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${arch})

find_program(CMAKE_C_COMPILER NAMES ${CTOF_TRIPLE}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${CTOF_TRIPLE}-g++ REQUIRED)

set(CMAKE_FIND_ROOT_PATH /usr/${CTOF_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(qemu_arch)
  find_program(qemu NAMES qemu-${qemu_arch} qemu-${qemu_arch}-static REQUIRED)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${qemu} -L /usr/${CTOF_TRIPLE})
else()
  set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
endif()

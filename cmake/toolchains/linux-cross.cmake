# SPDX-License-Identifier: MIT
# Cross build for Linux with Debian's g++-<triple>, the triple taken from the
# cache variable CTOF_TRIPLE (or the environment variable of that name):
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/linux-cross.cmake -DCTOF_TRIPLE=s390x-linux-gnu ...
# The built programs run under qemu-user (ctest prefixes them with the
# emulator), which finds the target's dynamic loader and libraries under -L.
# 32-bit x86 needs no emulator: its programs are linked statically and run
# on an x86-64 host as they are.
#
# Two triples are built only, their programs not run: sh4-linux-gnu (Debian
# 12's qemu-sh4, 7.2, crashes on every program) and x86_64-linux-gnux32
# (qemu-x86_64 runs no x32 program, and Debian's kernels leave x32 off).
# ctest's tests fail there at once, with cmake -E false as their emulator,
# rather than run a program of another ABI on the host.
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
# qemu names some processors otherwise than the triple does (mips64el,
# mipsel, hppa, m68k, sparc64, alpha, s390x, riscv64 and aarch64 it names
# alike).
set(qemu_arch ${arch})
set(qemu_cpu "")
set(build_only OFF)
if(arch MATCHES "^i.86$")
  set(qemu_arch "")
elseif(arch STREQUAL "powerpc64")
  set(qemu_arch ppc64)
elseif(arch STREQUAL "powerpc64le")
  set(qemu_arch ppc64le)
elseif(CTOF_TRIPLE STREQUAL "arm-linux-gnueabi")
  # armel: ARMv5TE with no floating-point unit, Debian's baseline there; an
  # XScale. qemu's default processor would take ARMv7 and VFP code too.
  set(qemu_arch arm)
  set(qemu_cpu pxa270)
elseif(arch MATCHES "^arm")
  set(qemu_arch arm)
elseif(CTOF_TRIPLE STREQUAL "x86_64-linux-gnux32" OR arch STREQUAL "sh4")
  set(build_only ON)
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

if(build_only)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND} -E false)
elseif(qemu_arch)
  find_program(qemu NAMES qemu-${qemu_arch} qemu-${qemu_arch}-static REQUIRED)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${qemu} -L /usr/${CTOF_TRIPLE})
  if(qemu_cpu)
    list(APPEND CMAKE_CROSSCOMPILING_EMULATOR -cpu ${qemu_cpu})
  endif()
else()
  set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
endif()

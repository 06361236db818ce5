#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds GoogleTest from the sources that Debian's libgtest-dev ships in
# /usr/src/googletest with a cross toolchain file, and installs it into that
# toolchain's root, where find_package(GTest) of a cross build finds it.
# Arguments after the two are passed to the configuring cmake.
#   cmake/install-cross-gtest.sh cmake/toolchains/aarch64-linux-gnu.cmake /usr/aarch64-linux-gnu
#   cmake/install-cross-gtest.sh cmake/toolchains/linux-cross.cmake /usr/s390x-linux-gnu -DCTOF_TRIPLE=s390x-linux-gnu
set -euo pipefail
toolchain=$(realpath "$1")
prefix=$2
shift 2
[ -f "$prefix/lib/cmake/GTest/GTestConfig.cmake" ] && exit 0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake -S /usr/src/googletest -B "$work" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON "$@" >/dev/null
cmake --build "$work" >/dev/null
cmake --install "$work" >/dev/null

#!/usr/bin/env bash
# Builds the consumer project three ways and checks that each build prints
# the Fahrenheit value of 37, 98.599998:
#   1. find_package(ctof CONFIG) of the tree installed by cmake --install
#      --prefix, after that tree has been moved elsewhere;
#   2. pkg-config of the same moved tree, with a plain compiler command;
#   3. add_subdirectory of the source tree, with the tests and benchmarks
#      asked for and their tools hidden: a project that takes ctof in gets
#      the library alone and builds no program, test or benchmark.
#
#   tests/consumer/run.sh        (uses $CXX if set, else c++; needs cmake,
#                                 ninja and pkg-config)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
here=$top/tests/consumer
cxx=${CXX:-c++}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
quiet() { "$@" >"$work/log" 2>&1 || { cat "$work/log" >&2; exit 1; }; }

expect=98.599998
check() {
  local how=$1 out
  out=$("$2" </dev/null)
  if [ "$out" != "$expect" ]; then
    echo "consumer via $how printed '$out', not '$expect'" >&2
    exit 1
  fi
  echo "consumer via $how: $out"
}

# 1. The installed CMake package, installed to one prefix and moved: it must
#    find everything from its own place.
quiet cmake -S "$top" -B "$work/ctof" -G Ninja -DCMAKE_BUILD_TYPE=Release
quiet cmake --build "$work/ctof"
quiet cmake --install "$work/ctof" --prefix "$work/installed"
mv "$work/installed" "$work/moved"
for f in bin/ctof share/man/man1/ctof.1 include/ctof/fahrenheit.hpp; do
  [ -e "$work/moved/$f" ] || { echo "cmake --install did not install $f" >&2; exit 1; }
done
quiet cmake -S "$here" -B "$work/package" -G Ninja -DCMAKE_PREFIX_PATH="$work/moved"
quiet cmake --build "$work/package"
check "find_package" "$work/package/consumer"

# 2. pkg-config, from the same moved tree.
pcdir=$(dirname "$(find "$work/moved" -name ctof.pc)")
export PKG_CONFIG_PATH=$pcdir
# shellcheck disable=SC2046 # the flags are words
"$cxx" -std=c++20 $(pkg-config --cflags ctof) "$here/main.cpp" -o "$work/pkgconfig" \
  $(pkg-config --libs ctof)
check "pkg-config" "$work/pkgconfig"

# 3. add_subdirectory of the source tree.
quiet cmake -S "$here" -B "$work/sub" -G Ninja -DCTOF_SOURCE_DIR="$top" \
  -DCTOF_BUILD_TESTS=ON -DCTOF_BUILD_BENCH=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_Python3=ON
quiet cmake --build "$work/sub"
check "add_subdirectory" "$work/sub/consumer"
if [ -e "$work/sub/ctof/ctof" ] || [ -d "$work/sub/ctof/tests" ] || [ -d "$work/sub/ctof/bench" ]; then
  echo "add_subdirectory built more than the library:" >&2
  ls "$work/sub/ctof" >&2
  exit 1
fi

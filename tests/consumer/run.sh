#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the consumer project five ways and checks that each build prints
# the Fahrenheit value of 37, 98.599998, and the version that
# include/ctof/version.hpp states:
#   1. find_package(ctof CONFIG) of the tree installed by cmake --install
#      --prefix, after that tree has been moved elsewhere;
#   2. pkg-config of the same moved tree, with a plain compiler command (its
#      version is project()'s, which must be the header's);
#   3. add_subdirectory of the source tree, with the tests and benchmarks
#      asked for and their tools hidden: a project that takes ctof in gets
#      the library alone and builds no program, test or benchmark;
#   4. FetchContent of an archive of the source tree, likewise;
#   5. the header straight from the tree, with nothing but
#      c++ -std=c++20 -I include, and from a copy of include/ alone.
# Then it compiles the header alone as C++17 and older, and checks that each
# gives one error, the one that says ctof needs C++20.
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
version=$(sed -n 's/^#define CTOF_VERSION_\(MAJOR\|MINOR\|PATCH\) \([0-9]*\)$/\2/p' \
  "$top/include/ctof/version.hpp" | paste -sd.)
[[ $version =~ ^[0-9]+[.][0-9]+[.][0-9]+$ ]] ||
  { echo "no version in $top/include/ctof/version.hpp (got '$version')" >&2; exit 1; }
# check HOW DIR: DIR holds the consumer and version programs built via HOW.
check() {
  local how=$1 out
  out=$("$2/consumer" </dev/null)
  if [ "$out" != "$expect" ]; then
    echo "consumer via $how printed '$out', not '$expect'" >&2
    exit 1
  fi
  out=$("$2/version" </dev/null)
  if [ "$out" != "$version" ]; then
    echo "version via $how printed '$out', not '$version'" >&2
    exit 1
  fi
  echo "consumer via $how: $expect, version $version"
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
check "find_package" "$work/package"

# 2. pkg-config, from the same moved tree.
pcdir=$(dirname "$(find "$work/moved" -name ctof.pc)")
export PKG_CONFIG_PATH=$pcdir
[ "$(pkg-config --modversion ctof)" = "$version" ] ||
  { echo "pkg-config gives version $(pkg-config --modversion ctof), not $version" >&2; exit 1; }
mkdir "$work/pkgconfig"
for program in consumer:main version:version; do
  # shellcheck disable=SC2046 # the flags are words
  "$cxx" -std=c++20 $(pkg-config --cflags ctof) "$here/${program#*:}.cpp" \
    -o "$work/pkgconfig/${program%%:*}" $(pkg-config --libs ctof)
done
check "pkg-config" "$work/pkgconfig"

# 3. add_subdirectory of the source tree.
quiet cmake -S "$here" -B "$work/sub" -G Ninja -DCTOF_SOURCE_DIR="$top" \
  -DCTOF_BUILD_TESTS=ON -DCTOF_BUILD_BENCH=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_Python3=ON
quiet cmake --build "$work/sub"
check "add_subdirectory" "$work/sub"
if [ -e "$work/sub/ctof/ctof" ] || [ -d "$work/sub/ctof/tests" ] || [ -d "$work/sub/ctof/bench" ]; then
  echo "add_subdirectory built more than the library:" >&2
  ls "$work/sub/ctof" >&2
  exit 1
fi

# 4. FetchContent of an archive of the tree, as a project pins a release.
tar -C "$top" --exclude=./build --exclude=./.git -czf "$work/ctof.tar.gz" .
quiet cmake -S "$here" -B "$work/fetch" -G Ninja -DCTOF_ARCHIVE="$work/ctof.tar.gz" \
  -DCTOF_BUILD_TESTS=ON -DCTOF_BUILD_BENCH=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_Python3=ON
quiet cmake --build "$work/fetch"
check "FetchContent" "$work/fetch"
if [ -e "$work/fetch/_deps/ctof-build/ctof" ] || [ -d "$work/fetch/_deps/ctof-build/tests" ]; then
  echo "FetchContent built more than the library:" >&2
  ls "$work/fetch/_deps/ctof-build" >&2
  exit 1
fi

# 5. The header as it stands in the tree, and copied on its own (vendored):
#    no build system, no generated file.
cp -R "$top/include" "$work/vendored"
for include in "$top/include" "$work/vendored"; do
  mkdir -p "$work/plain"
  for program in consumer:main version:version; do
    quiet "$cxx" -std=c++20 -I "$include" "$here/${program#*:}.cpp" -o "$work/plain/${program%%:*}"
  done
  check "c++ -I $include" "$work/plain"
  rm -rf "$work/plain"
done

# 6. Older standards: one error, and it names C++20.
echo '#include <ctof/fahrenheit.hpp>' >"$work/old.cpp"
for std in c++98 c++11 c++14 c++17; do
  # shellcheck disable=SC2046 # the flags are words
  if "$cxx" -std=$std $(pkg-config --cflags ctof) -c "$work/old.cpp" -o "$work/old.o" \
       >"$work/log" 2>&1; then
    echo "the header compiled as $std" >&2
    exit 1
  fi
  errors=$(grep -c ': error:' "$work/log" || true)
  if [ "$errors" -ne 1 ] || ! grep ': error:' "$work/log" | grep -q 'C++20'; then
    echo "the header compiled as $std gave $errors errors, not one that names C++20:" >&2
    cat "$work/log" >&2
    exit 1
  fi
done
echo "header as C++98, C++11, C++14, C++17: one error, naming C++20"

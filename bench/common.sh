# shellcheck shell=bash
# SPDX-License-Identifier: MIT
# What bench/throughput.sh and bench/check_counts.sh share, sourced by both:
# the bench trees of the two compilers, the two kinds of input, and
# callgrind's counts.

# The source tree, whose presets the trees are built with.
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# bench_tree BUILD configures and builds ctof and the stdio build and prints
# the tree. BUILD is a compiler, gcc or clang: the bench preset's build/bench
# for GCC, the same preset with clang++ in build/bench-clang; or a compiler
# and -narrow, the same with the lanes' wide way compiled out
# (CTOF_WIDE_LANES off, the narrow way alone, as on a processor without the
# wide unit), in build/bench-narrow and build/bench-narrow-clang.
bench_tree() {
  local tree=$top/build/bench way=ON
  local flags=()
  cd "$top" || return 1
  case $1 in
    *-narrow)
      tree=$tree-narrow
      way=OFF
      ;;
  esac
  case ${1%-narrow} in
    gcc) ;;
    clang)
      tree=$tree-clang
      flags=(-DCMAKE_CXX_COMPILER=clang++)
      ;;
    *)
      echo "no build $1: gcc, clang, gcc-narrow or clang-narrow" >&2
      return 1
      ;;
  esac
  # The way given each time, so that a tree configured otherwise by hand is
  # set back.
  cmake --preset bench -B "$tree" "${flags[@]}" -DCTOF_WIDE_LANES=$way >/dev/null
  cmake --build "$tree" --target ctof stdio_dialogue >/dev/null
  echo "$tree"
}

# make_input KIND N FILE writes N temperatures of KIND, one a line: "script",
# spread uniformly over -100 to 100 with two decimals; "typed", as people
# type them (a third integers, a third one decimal, a third two, -40 to 110).
# The first N of 2 N are the N: the same seed.
make_input() {
  awk -v kind="$1" -v n="$2" 'BEGIN {
    srand(1)
    for (i = 0; i < n; i++) {
      if (kind == "script") {
        printf "%.2f\n", -100 + 200 * rand()
        continue
      }
      decimals = int(3 * rand())
      v = -40 + 150 * rand()
      if (decimals == 0) printf "%d\n", v
      else if (decimals == 1) printf "%.1f\n", v
      else printf "%.2f\n", v
    }
  }' >"$3"
}

# callgrind_counts PROGRAM FILE prints the instructions that callgrind counts
# for PROGRAM reading FILE, and the branches its model mispredicts
# (conditional and indirect), as two numbers.
callgrind_counts() {
  valgrind --tool=callgrind --branch-sim=yes --callgrind-out-file=/dev/null "$1" <"$2" 2>&1 >/dev/null |
    awk '/Events *:/ { for (i = 3; i <= NF; i++) at[$i] = i - 1 }
         /Collected *:/ { print $(at["Ir"] + 1), $(at["Bcm"] + 1) + $(at["Bim"] + 1); found = 1 }
         END { exit !found }'
}

# per_number ONE TWO COUNT prints (TWO - ONE) / COUNT: a count on 2 × COUNT
# numbers less the count on COUNT leaves out what starting and ending cost.
per_number() {
  awk -v one="$1" -v two="$2" -v n="$3" 'BEGIN { printf "%.3f\n", (two - one) / n }'
}

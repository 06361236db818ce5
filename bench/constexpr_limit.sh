#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# How many conversions one constant expression can hold under each
# compiler's default limit on constant evaluation (GCC's
# -fconstexpr-ops-limit, Clang's -fconstexpr-steps): a constexpr table of
# to_fahrenheit over consecutive hundredths centred on 0 (-N/200 to N/200
# degrees), the largest N that compiles, found by bisection to within 1%.
#
#   bench/constexpr_limit.sh [compiler...]      (default: g++ clang++)
#
# Needs the compilers alone: the header is used straight from the tree.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/table.cpp" <<'CPP'
#include <array>
#include <ctof/fahrenheit.hpp>
constexpr auto table = [] {
    std::array<float, N> t{};
    for (int i = 0; i < N; ++i)
        t[static_cast<unsigned>(i)] = ctof::to_fahrenheit(static_cast<float>(i - N / 2) / 100.0f);
    return t;
}();
int main() { return table[N / 2] == 32.0f ? 0 : 1; }
CPP
compiles() {
  "$1" -std=c++20 -I"$top/include" -DN="$2" \
    -fsyntax-only "$work/table.cpp" >/dev/null 2>&1
}
compilers=("$@")
[ $# -gt 0 ] || compilers=(g++ clang++)
for c in "${compilers[@]}"; do
  hi=1000
  compiles "$c" $hi || { echo "$c: not even $hi conversions"; continue; }
  while compiles "$c" $((hi * 2)); do hi=$((hi * 2)); done
  lo=$hi hi=$((hi * 2))
  while [ $((hi - lo)) -gt $((lo / 100)) ]; do
    mid=$(((lo + hi) / 2))
    if compiles "$c" $mid; then lo=$mid; else hi=$mid; fi
  done
  echo "$c ($("$c" -dumpversion)): $lo conversions in one constant expression, not $hi"
done

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fails when ctof's instructions a number, built by GCC or by Clang, with
# the lanes' wide way compiled in or out (the builds gcc, clang, gcc-narrow
# and clang-narrow of bench/common.sh's bench_tree), on the script's input or
# on typed temperatures, rise more than 3% above the figure that the ledger
# records for it, in its fenced block "counts":
#
#   count 100000
#   gcc script 153.3
#   gcc-narrow script 145.9
#
# (count numbers and twice as many, as bench/throughput.sh counts them). The
# counts are callgrind's, the same for a given binary and input in every
# run: each is taken twice, and two that differ fail too. A count below its
# figure passes; recording the new figure in the ledger is what lowers the
# bar.
#
#   bench/check_counts.sh [ledger]
#
# ledger defaults to bench/ledger.md. Needs cmake, ninja, clang++ and
# valgrind; builds the four bench trees.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
ledger=$(realpath "${1:-$top/bench/ledger.md}")
cd "$top"
# shellcheck source=bench/common.sh
. "$top/bench/common.sh"
margin=3
command -v valgrind >/dev/null || { echo "check_counts.sh: valgrind not found" >&2; exit 2; }

# The block's lines, without comments and blank lines.
block=$(awk '/^```counts[ \t]*$/ { on = 1; next } on && /^```/ { exit } on' "$ledger" | sed 's/#.*//; /^[[:space:]]*$/d')
count=$(awk '$1 == "count" { print $2 }' <<<"$block")
case $count in '' | *[!0-9]* | 0)
  echo "check_counts.sh: $ledger has no block counts with a line count N" >&2
  exit 2
  ;;
esac
figure() { awk -v c="$1" -v k="$2" '$1 == c && $2 == k { print $3 }' <<<"$block"; }
builds=(gcc clang gcc-narrow clang-narrow)
for build in "${builds[@]}"; do
  for kind in script typed; do
    [ -n "$(figure "$build" $kind)" ] || {
      echo "check_counts.sh: $ledger records no figure for $build $kind" >&2
      exit 2
    }
  done
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for kind in script typed; do
  make_input "$kind" "$count" "$work/$kind"
  make_input "$kind" $((2 * count)) "$work/$kind-2"
done

# once PROGRAM FILE prints callgrind's count of instructions, taken twice,
# and fails when the two differ.
once() {
  local a b
  read -r a _ < <(callgrind_counts "$1" "$2")
  read -r b _ < <(callgrind_counts "$1" "$2")
  if ! [[ $a =~ ^[0-9]+$ && $b =~ ^[0-9]+$ ]]; then
    echo "check_counts.sh: callgrind gave no count for $1 on $(basename "$2")" >&2
    return 1
  fi
  if [ "$a" != "$b" ]; then
    echo "check_counts.sh: $1 on $(basename "$2"): $a and then $b instructions" >&2
    return 1
  fi
  echo "$a"
}

failed=0
printf '%-12s %-7s %9s %9s %8s\n' build input measured ledger change
for build in "${builds[@]}"; do
  ctof=$(bench_tree "$build")/ctof
  for kind in script typed; do
    one=$(once "$ctof" "$work/$kind") || { failed=1; continue; }
    two=$(once "$ctof" "$work/$kind-2") || { failed=1; continue; }
    now=$(per_number "$one" "$two" "$count")
    was=$(figure "$build" $kind)
    read -r change verdict < <(awk -v now="$now" -v was="$was" -v m="$margin" 'BEGIN {
      c = 100 * (now - was) / was
      rose = now > was * (1 + m / 100)
      printf "%+.2f%% %s\n", c, rose ? "ROSE" : "ok"
    }')
    printf '%-12s %-7s %9.2f %9s %8s %s\n' "$build" "$kind" "$now" "$was" "$change" "$verdict"
    [ "$verdict" = ok ] || failed=1
  done
done
if [ $failed = 1 ]; then
  echo "check_counts.sh: a count rose more than ${margin}% above $ledger's figure, or did not repeat" >&2
  exit 1
fi

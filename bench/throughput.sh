#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Measures ctof on redirected files of temperatures, one a line, of two kinds:
# "script", spread uniformly over -100 to 100 with two decimals, and "typed",
# as people type them (a third integers, a third one decimal, a third two).
# For each kind it prints
#   - instructions a number: valgrind --tool=callgrind counts ctof's
#     instructions on count and on 2 × count numbers; their difference over
#     count leaves out what starting and ending cost;
#   - wall time against cat of the same output to /dev/null: hyperfine times
#     the two side by side, in rounds; each round gives one ratio of their
#     medians, and the median of the rounds' ratios is printed with the
#     lowest and the highest;
# and on the script's kind, in one more hyperfine run, ctof against the
# straightforward stdio build of the same dialogue and against an awk
# one-liner, after checking that ctof and the stdio build write the same
# bytes.
#
#   bench/throughput.sh [count [program]]
#
# count defaults to 1000000 numbers; program, to the bench build of ctof: name
# another build (an older one, say) to measure it the same way.
#
# Needs cmake, ninja, hyperfine, awk and python3; valgrind for the counts of
# instructions (without it they are left out, and it says so). Builds the
# bench preset.
set -euo pipefail
count=${1:-1000000}
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
cmake --preset bench >/dev/null
cmake --build --preset bench --target ctof stdio_dialogue >/dev/null
build=$top/build/bench
ctof=${2:-$build/ctof}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# make_input KIND N FILE writes N temperatures of the kind, one a line.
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

for kind in script typed; do
  make_input "$kind" "$count" "$work/$kind"
  make_input "$kind" $((2 * count)) "$work/$kind-2"
  "$ctof" <"$work/$kind" >"$work/$kind.out"
done

"$build/bench/stdio_dialogue" <"$work/script" >"$work/stdio.out"
if ! cmp -s "$work/script.out" "$work/stdio.out"; then
  echo "throughput.sh: ctof and the stdio build write different bytes" >&2
  cmp "$work/script.out" "$work/stdio.out" >&2 || true
  exit 1
fi
echo "same output: $(wc -c <"$work/script.out") bytes for $count numbers"

# quiet runs hyperfine with its warnings kept back, shown only if it fails.
quiet() {
  hyperfine --style none --warmup 2 --min-runs 10 --output null "$@" >/dev/null 2>"$work/hyperfine.log" ||
    { cat "$work/hyperfine.log" >&2; exit 1; }
}

# instructions FILE prints the instructions callgrind counts for ctof on FILE.
instructions() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$ctof" <"$1" 2>&1 >/dev/null |
    awk '/Collected :/ { print $NF }'
}

rounds=5
for kind in script typed; do
  if command -v valgrind >/dev/null; then
    one=$(instructions "$work/$kind")
    two=$(instructions "$work/$kind-2")
    python3 -c "import sys; print(f'{sys.argv[1]:6} {(int(sys.argv[3]) - int(sys.argv[2])) / int(sys.argv[4]):8.1f} instructions a number (callgrind)')" \
      "$kind" "$one" "$two" "$count"
  else
    echo "$kind: valgrind not found, instructions not counted"
  fi
  for round in $(seq "$rounds"); do
    quiet --export-json "$work/$kind-cat-$round.json" \
      -n ctof "$ctof <$work/$kind" \
      -n cat "cat $work/$kind.out"
  done
  python3 - "$kind" "$work" "$rounds" <<'PY'
import json, statistics, sys
kind, work, rounds = sys.argv[1], sys.argv[2], int(sys.argv[3])
ratios = []
times = {"ctof": [], "cat": []}
for i in range(1, rounds + 1):
    runs = {r["command"]: r for r in json.load(open(f"{work}/{kind}-cat-{i}.json"))["results"]}
    ratios.append(runs["ctof"]["median"] / runs["cat"]["median"])
    for name in times:
        times[name].append(runs[name]["median"])
print(f"{kind:6} ctof {statistics.median(times['ctof']) * 1e3:.1f} ms, cat {statistics.median(times['cat']) * 1e3:.1f} ms")
print(f"{kind:6} {statistics.median(ratios):8.2f} times cat of the same output to /dev/null"
      f" (median of {rounds} paired rounds, {min(ratios):.2f} to {max(ratios):.2f})")
PY
done

in=$work/script
quiet --export-json "$work/times.json" \
  -n ctof "$ctof <$in" \
  -n stdio "$build/bench/stdio_dialogue <$in" \
  -n awk "awk '{printf \"%f\\n\", \$1*9/5+32}' <$in"

python3 - "$work/times.json" "$count" <<'PY'
import json, sys
runs = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
count = int(sys.argv[2])
for name, r in runs.items():
    print(f"{name:6} {r['median'] * 1e9 / count:8.1f} ns per number (median of {len(r['times'])} runs)")
c = runs["ctof"]["median"]
print(f"ctof is {runs['stdio']['median'] / c:.1f} times as fast as the stdio build")
print(f"ctof is {runs['awk']['median'] / c:.1f} times as fast as awk")
PY

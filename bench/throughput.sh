#!/usr/bin/env bash
# Times ctof on a redirected file of temperatures against the straightforward
# stdio build of the same dialogue and against an awk one-liner, side by side
# in one hyperfine run, and prints the ratios.
#
#   bench/throughput.sh [count]      (default 1000000 numbers)
#
# Needs cmake, ninja, hyperfine, awk and python3. Builds the bench preset.
set -euo pipefail
count=${1:-1000000}
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
cmake --preset bench >/dev/null
cmake --build --preset bench --target ctof stdio_dialogue >/dev/null
build=$top/build/bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One temperature a line, uniformly spread over -100 to 100, two decimals.
awk -v n="$count" 'BEGIN { srand(1); for (i = 0; i < n; i++) printf "%.2f\n", -100 + 200 * rand() }' \
  >"$work/input"

"$build/ctof" <"$work/input" >"$work/ctof.out"
"$build/bench/stdio_dialogue" <"$work/input" >"$work/stdio.out"
if ! cmp -s "$work/ctof.out" "$work/stdio.out"; then
  echo "throughput.sh: ctof and the stdio build write different bytes" >&2
  cmp "$work/ctof.out" "$work/stdio.out" >&2 || true
  exit 1
fi
echo "same output: $(wc -c <"$work/ctof.out") bytes for $count numbers"

in=$work/input
hyperfine --style basic --warmup 2 --min-runs 10 --output null \
  --export-json "$work/times.json" \
  -n ctof "$build/ctof <$in" \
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

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Measures ctof built by GCC and by Clang, each with the lanes' wide way and
# with the narrow way alone, side by side, on redirected files of
# temperatures, one a line, of two kinds: "script", spread uniformly over
# -100 to 100 with two decimals, and "typed", as people type them (a third
# integers, a third one decimal, a third two). For each kind and each build it
# prints
#   - instructions a number: valgrind --tool=callgrind counts ctof's
#     instructions on count and on 2 × count numbers; their difference over
#     count leaves out what starting and ending cost; how many more or fewer
#     than the first build's; and the branches a number that callgrind's
#     model mispredicts, counted the same way;
#   - wall time against cat of the same output to /dev/null: hyperfine times
#     the builds and cat side by side, in rounds; each round gives one ratio
#     of medians for each build, and the median of the rounds' ratios is
#     printed with the lowest and the highest;
#   - in one more hyperfine run, how many times as fast as the straightforward
#     stdio build of the same dialogue and as an awk one-liner each build is;
# after checking that every build writes the stdio build's bytes on both
# kinds. The figures are kept in bench/ledger.md.
#
#   bench/throughput.sh [--compiler gcc|clang|both] [--way wide|narrow|both] [--cpu LIST] [count [program...]]
#
# count defaults to 1000000 numbers. The builds measured are the bench trees
# of the compilers named (both unless told): build/bench (GCC) and
# build/bench-clang, labelled gcc and clang, with the wide way compiled in
# (chosen at start-up, as the machine takes it); and build/bench-narrow and
# build/bench-narrow-clang, labelled gcc-narrow and clang-narrow, with it
# compiled out (CTOF_WIDE_LANES off), as a processor without the wide unit
# runs ctof; --way measures one of the two alone (both unless told).
# Programs named instead are measured in their place (an
# older build, say), each as label=path or as a path, labelled by its folder's
# name; the stdio build is the first compiler's. --cpu LIST pins the timed
# runs, hyperfine and all it starts, to those processors (taskset -c LIST),
# ctof and cat alike.
#
# Needs cmake, ninja, clang++, hyperfine, awk and python3; valgrind for the
# counts of instructions (without it they are left out, and it says so).
set -euo pipefail
usage() {
  sed -n 's/^#   bench/usage: bench/p' "$0" >&2
  exit 2
}
compilers=(gcc clang)
ways=(wide narrow)
cpu=
while [ $# -gt 0 ]; do
  case $1 in
    --compiler)
      [ $# -ge 2 ] || usage
      case $2 in
        both) compilers=(gcc clang) ;;
        gcc | clang) compilers=("$2") ;;
        *) usage ;;
      esac
      shift 2
      ;;
    --way)
      [ $# -ge 2 ] || usage
      case $2 in
        both) ways=(wide narrow) ;;
        wide | narrow) ways=("$2") ;;
        *) usage ;;
      esac
      shift 2
      ;;
    --cpu)
      [ $# -ge 2 ] || usage
      cpu=$2
      shift 2
      ;;
    -*) usage ;;
    *) break ;;
  esac
done
count=${1:-1000000}
[ $# -eq 0 ] || shift
case $count in '' | *[!0-9]* | 0) usage ;; esac

top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
# shellcheck source=bench/common.sh
. "$top/bench/common.sh"

labels=()
programs=()
stdio=
if [ $# -gt 0 ]; then
  stdio=$(bench_tree "${compilers[0]}")/bench/stdio_dialogue
else
  for way in "${ways[@]}"; do
    for compiler in "${compilers[@]}"; do
      label=$compiler
      [ "$way" = wide ] || label=$compiler-$way
      tree=$(bench_tree "$label")
      [ -n "$stdio" ] || stdio=$tree/bench/stdio_dialogue
      labels+=("$label")
      programs+=("$tree/ctof")
    done
  done
fi
for arg in "$@"; do
  if [[ $arg == *=* ]]; then
    labels+=("${arg%%=*}")
    programs+=("${arg#*=}")
  else
    labels+=("$(basename "$(dirname "$arg")")")
    programs+=("$arg")
  fi
done
for label in "${labels[@]}"; do
  case $label in cat | stdio | awk) echo "throughput.sh: $label names a baseline; name the program label=path" >&2; exit 2 ;; esac
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pin=()
[ -z "$cpu" ] || pin=(taskset -c "$cpu")

for kind in script typed; do
  make_input "$kind" "$count" "$work/$kind"
  make_input "$kind" $((2 * count)) "$work/$kind-2"
  "$stdio" <"$work/$kind" >"$work/$kind.out"
  for i in "${!programs[@]}"; do
    if ! "${programs[$i]}" <"$work/$kind" | cmp -s - "$work/$kind.out"; then
      echo "throughput.sh: ${labels[$i]} and the stdio build write different bytes on the $kind input" >&2
      "${programs[$i]}" <"$work/$kind" | cmp - "$work/$kind.out" >&2 || true
      exit 1
    fi
  done
done

# timed JSON RUNS NAME COMMAND ... runs hyperfine over the named commands, its
# warnings kept back and shown only if it fails.
timed() {
  local json=$1 runs=$2
  shift 2
  "${pin[@]}" hyperfine --style none --warmup 1 --runs "$runs" --output null --export-json "$json" \
    "$@" >/dev/null 2>"$work/hyperfine.log" || { cat "$work/hyperfine.log" >&2; exit 1; }
}

have_valgrind=1
command -v valgrind >/dev/null || have_valgrind=0
rounds=5
: >"$work/counts"
for kind in script typed; do
  in=$work/$kind
  for i in "${!programs[@]}"; do
    if [ $have_valgrind = 1 ]; then
      read -r one_ir one_miss < <(callgrind_counts "${programs[$i]}" "$in")
      read -r two_ir two_miss < <(callgrind_counts "${programs[$i]}" "$in-2")
      echo "$kind ${labels[$i]} $(per_number "$one_ir" "$two_ir" "$count") $(per_number "$one_miss" "$two_miss" "$count")" >>"$work/counts"
    fi
  done
  side=()
  for i in "${!programs[@]}"; do
    side+=(-n "${labels[$i]}" "$(printf '%q <%q' "${programs[$i]}" "$in")")
  done
  for round in $(seq "$rounds"); do
    timed "$work/$kind-round-$round.json" 20 "${side[@]}" -n cat "$(printf 'cat %q' "$in.out")"
  done
  timed "$work/$kind-baselines.json" 5 "${side[@]}" \
    -n stdio "$(printf '%q <%q' "$stdio" "$in")" \
    -n awk "awk '{printf \"%f\\n\", \$1*9/5+32}' <$(printf %q "$in")"
done

[ $have_valgrind = 1 ] || echo "valgrind not found: instructions not counted"
python3 - "$work" "$count" "$rounds" "${cpu:-none}" "${labels[@]}" <<'PY'
import json, os, statistics, sys
work, count, rounds, cpu = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
labels = sys.argv[5:]
counts = {}
for line in open(f"{work}/counts"):
    kind, label, ir, miss = line.split()
    counts[kind, label] = (float(ir), float(miss))

def medians(path):
    return {r["command"]: r["median"] for r in json.load(open(path))["results"]}

size = {k: os.path.getsize(f"{work}/{k}.out") for k in ("script", "typed")}
print(f"{count} numbers a file; every build wrote the stdio build's bytes"
      f" (script {size['script'] / 1e6:.1f} MB, typed {size['typed'] / 1e6:.1f} MB);"
      f" timed runs pinned to: {cpu}")
width = max(18, *(len(l) for l in labels))
print(f"{'':22}" + "".join(f"{l:>{width}}" for l in labels))
for kind in ("script", "typed"):
    rows = {}
    if counts:
        rows["instructions"] = [f"{counts[kind, l][0]:.1f}" for l in labels]
        if len(labels) > 1:
            first = counts[kind, labels[0]][0]
            rows[f"vs {labels[0]}"[:15]] = [
                f"{100 * (counts[kind, l][0] / first - 1):+.1f}%" for l in labels]
        rows["mispredicted"] = [f"{counts[kind, l][1]:.3f}" for l in labels]
    per_round = [medians(f"{work}/{kind}-round-{i}.json") for i in range(1, rounds + 1)]
    cat = statistics.median(r["cat"] for r in per_round)
    rows[f"ms (cat {cat * 1e3:.1f})"] = [
        f"{statistics.median(r[l] for r in per_round) * 1e3:.1f}" for l in labels]
    # hyperfine subtracts its shell's start-up, so on a small input under
    # load a time can come out as 0: such a round gives no ratio.
    cells = []
    for l in labels:
        ratios = [r[l] / r["cat"] for r in per_round if r["cat"] > 0]
        cells.append(f"{statistics.median(ratios):.2f} ({min(ratios):.2f}-{max(ratios):.2f})"
                     if ratios else "n/a")
    rows["time / cat"] = cells
    base = medians(f"{work}/{kind}-baselines.json")
    rows["stdio / time"] = [f"{base['stdio'] / base[l]:.1f}" if base[l] > 0 else "n/a" for l in labels]
    rows["awk / time"] = [f"{base['awk'] / base[l]:.1f}" if base[l] > 0 else "n/a" for l in labels]
    for name, cells in rows.items():
        print(f"{kind:7}{name:15}" + "".join(f"{c:>{width}}" for c in cells))
print(f"instructions, mispredicted: a number, callgrind, {count} and {2 * count} numbers;"
      f" time / cat: median of {rounds} paired rounds of 20 runs (lowest-highest);"
      " stdio, awk: one run of 5, times as fast")
PY

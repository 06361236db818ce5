#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Wall times of a few commands in interleaved rounds.

    bench/interleaved.py ROUNDS NAME=PROGRAM[<INPUT] ...

Each round runs every command once, in a shuffled order, its standard
output to /dev/null and its standard input from INPUT (or /dev/null); two
rounds first warm up and are not counted. It prints each command's median
and tenth percentile in ms, the process's start included (name true=true to
see what that costs). Where throughput.sh's rounds run a command's runs
together, these interleave every run, so that the machine's load as it
changes moves every command alike. Pin it and what it starts with taskset
-c.
"""
import os
import random
import statistics
import subprocess
import sys
import time


def main():
    if len(sys.argv) < 3 or not sys.argv[1].isdigit():
        sys.exit(__doc__.split("\n\n")[1])
    rounds = int(sys.argv[1])
    commands = []
    for arg in sys.argv[2:]:
        name, _, rest = arg.partition("=")
        program, _, source = rest.partition("<")
        commands.append((name, program.split(), source or None))
    times = {name: [] for name, _, _ in commands}
    with open(os.devnull, "wb") as sink:
        for r in range(rounds + 2):
            order = list(commands)
            random.shuffle(order)
            for name, argv, source in order:
                with open(source or os.devnull, "rb") as feed:
                    start = time.perf_counter_ns()
                    subprocess.run(argv, stdin=feed, stdout=sink, check=True)
                    took = time.perf_counter_ns() - start
                if r >= 2:
                    times[name].append(took / 1e6)
    for name, _, _ in commands:
        t = sorted(times[name])
        print(f"{name:16} median {statistics.median(t):7.2f}  p10 {t[len(t) // 10]:7.2f}")


main()

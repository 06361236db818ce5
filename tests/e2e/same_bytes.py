#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The same bytes from two builds of ctof: feeds both one fixed input of
mixed words and requires the same standard output, the same standard error
and the same exit status. For a port that runs its program alone, under an
emulator, against this host's build:

    tests/e2e/same_bytes.py build/release/ctof -- qemu-mipsel -L /usr/mipsel-linux-gnu build/mipsel-named/ctof

The input (100,000 words by default, about 1.3 MB) is made by a fixed
generator, the same bytes on every run: numbers of every form the reader
takes (signs, points, exponents, long digit strings, the edges of the float
range and of the Fahrenheit range, huge exponents), words that are not
numbers or only begin as one, bytes that are not ASCII, and every kind of
white space between them.
"""

import subprocess
import sys
import time


class rng:
    """xorshift64*: the same words on every Python and every machine."""

    def __init__(self, seed):
        self.s = seed

    def next(self):
        s = self.s
        s ^= s >> 12
        s ^= (s << 25) & 0xFFFFFFFFFFFFFFFF
        s ^= s >> 27
        self.s = s
        return (s * 0x2545F4914F6CDD1D) & 0xFFFFFFFFFFFFFFFF

    def below(self, n):
        return (self.next() >> 11) % n

    def pick(self, seq):
        return seq[self.below(len(seq))]


def digits(r, n):
    return "".join(str(r.below(10)) for _ in range(n))


# Texts at the edges: zeros, the float range's ends and the subnormals, the
# first values out of range, the results near the limits of format's paths.
EDGES = [
    "0", "-0", "+0", "0.0", ".0", "0.", "00000000000000000000000000", "37", "-40",
    "100", "-273.15", "98.6", "3.4028235e38", "3.4028236e38", "3.40282357e38",
    "1.89045768e38", "1.8904577e38", "-1.89045768e38", "1.1754944e-38",
    "1.4e-45", "7e-46", "1e-50", "2e38", "1e39", "1e-39", "5e-324",
    "340282346638528859811704183484516925440", "0.000000476837158203125",
    "1e2147483647", "1e-2147483648", "1e99999999999999999999", "1e-99999999999999999999",
    "0e99999999999999", "123456789012345678901234567890e-20", "4294967296",
    "16777216", "16777217", "-16777217", "0.5", "999.9999", "1000", "-999.99994",
    "9007199254740993", "1.00000005960464477539062500000000000000000001",
]

# Words that are not numbers, or begin as one and leave the rest.
WORDS = [
    "abc", "inf", "-inf", "nan", "NaN", "infinity", "-", "+", ".", "-.", "+.", "e5",
    "E", "1e", "1e+", "1e-", "1e+-5", "12abc", "12.5.3", "0x1p3", "0x10", "--5",
    "+-5", "1,5", "5%", "37C", "1_000", "١٢٣", "\u00b0C", "\x7f", "\x01\x02",
    "x" * 41, "y" * 40, "\\", '"', "?", "??/", "\\x41", "\ufeff37",
]

SPACES = [" ", " ", " ", "\n", "\n", "\n", "\t", "\r\n", "  ", "\v", "\f", "\r", " \n "]


def number(r):
    k = r.below(10)
    sign = r.pick(["", "", "", "-", "+"])
    if k < 3:  # as people type them
        text = str(r.below(200) - 100 if sign == "" else r.below(100))
        if r.below(2):
            text += "." + digits(r, 1 + r.below(2))
        return sign + text
    if k < 5:  # a point anywhere, digits of any length
        whole = digits(r, r.below(12))
        frac = digits(r, r.below(12))
        return sign + (whole + "." + frac if whole or frac else "0")
    if k < 7:  # an exponent, small or huge
        mant = digits(r, 1 + r.below(9))
        if r.below(3) == 0:
            mant = mant[:1] + "." + mant[1:]
        exp = str(r.below(50)) if r.below(4) else digits(r, 1 + r.below(25))
        return sign + mant + r.pick(["e", "E"]) + r.pick(["", "-", "+"]) + exp
    if k < 9:  # long digit strings, near ties of the rounding
        return sign + digits(r, 20 + r.below(60)) + r.pick(["", "e-40", "e-60", ".5"])
    return sign + r.pick(EDGES)


def word(r):
    k = r.below(20)
    if k < 14:
        return number(r)
    if k < 18:
        return r.pick(WORDS)
    if k < 19:  # a number run into a word
        return number(r) + r.pick(WORDS)
    # arbitrary bytes, some not ASCII (encoded below byte for byte)
    return "".join(chr(r.below(256)) for _ in range(1 + r.below(8)))


def mixed_input(count, seed=0x5EED5EED5EED5EED):
    r = rng(seed)
    out = []
    for _ in range(count):
        out.append(word(r))
        out.append(r.pick(SPACES))
    # Latin-1 keeps every code point below 256 one byte; the rest (a few
    # words above) go as UTF-8.
    return b"".join(
        w.encode("latin-1") if all(ord(c) < 256 for c in w) else w.encode("utf-8") for w in out
    )


def run(command, data):
    start = time.monotonic()
    p = subprocess.run(command, input=data, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    return p, time.monotonic() - start


def first_difference(a, b):
    n = min(len(a), len(b))
    for i in range(n):
        if a[i] != b[i]:
            return i
    return n


def main(argv):
    count = 100000
    if len(argv) >= 2 and argv[0] == "--words":
        count = int(argv[1])
        argv = argv[2:]
    if "--" not in argv or argv.index("--") == 0 or argv[-1] == "--":
        sys.stderr.write("usage: same_bytes.py [--words N] REFERENCE... -- PROGRAM...\n")
        return 2
    split = argv.index("--")
    reference, program = argv[:split], argv[split + 1:]
    data = mixed_input(count)
    want, want_time = run(reference, data)
    got, got_time = run(program, data)
    same = True
    for name, w, g in (("standard output", want.stdout, got.stdout),
                       ("standard error", want.stderr, got.stderr)):
        if w != g:
            same = False
            i = first_difference(w, g)
            print(f"{name} differs at byte {i} of {len(w)} (got {len(g)}):\n"
                  f"  want {w[max(0, i - 60):i + 60]!r}\n  got  {g[max(0, i - 60):i + 60]!r}")
    if want.returncode != got.returncode:
        same = False
        print(f"exit status {got.returncode}, want {want.returncode}")
    print(f"{count} words, {len(data)} bytes in: {len(want.stdout)} bytes out, "
          f"{len(want.stderr)} on standard error, status {want.returncode}; "
          f"reference {want_time:.1f} s, program {got_time:.1f} s: "
          + ("the same bytes" if same else "DIFFERENT"))
    return 0 if same else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

# SPDX-License-Identifier: MIT
"""ctof on redirected input: what it writes, byte for byte, and how it ends."""

import os
import subprocess
import tempfile
import unittest

from ctof_process import command, dialogue, run, text


class Conversions(unittest.TestCase):
    """Each input alone, one number a line."""

    cases = [
        # input, printed result
        (b"0", b"32.000000"),
        (b"100", b"212.000000"),
        (b"-40", b"-40.000000"),
        (b"-0", b"32.000000"),
        (b"37", b"98.599998"),
        (b"1.8", b"35.240002"),
        (b"36.6", b"97.879997"),
        (b"-273.15", b"-459.669983"),
        (b"0.1", b"32.180000"),
        (b"12.5", b"54.500000"),
        (b"-17.7777", b"0.000139"),
        (b"1e2", b"212.000000"),
        (b"+5", b"41.000000"),
        (b".5", b"32.900002"),
        (b"5.", b"41.000000"),
        (b"1E+1", b"50.000000"),
        (b"2500e-2", b"77.000000"),
        (b"1e-50", b"32.000000"),
        (b"-1e-50", b"32.000000"),
        (b"1.8e38", b"323999993292090164525426961202626428928.000000"),
        (b"-1e38", b"-179999996273383424736348311779236904960.000000"),
    ]

    def test_each_number_in_its_own_pass(self):
        for given, want in self.cases:
            with self.subTest(input=given):
                out, err, status = run(given + b"\n")
                self.assertEqual(out, dialogue(want))
                self.assertEqual(err, b"")
                self.assertEqual(status, 0)

    def test_many_numbers_in_one_run(self):
        given = b"\n".join(g for g, _ in self.cases) + b"\n"
        out, _, status = run(given)
        self.assertEqual(out, dialogue(*(w for _, w in self.cases)))
        self.assertEqual(status, 0)


class Reading(unittest.TestCase):
    """Where one number ends and the next begins."""

    cases = [
        # input, results in order (None: a rejected word)
        (b"12 34\n", [b"53.599998", b"93.199997"]),
        (b"12.5.3\n", [b"54.500000", b"32.540001"]),
        (b"\n\n  \t 37\n", [b"98.599998"]),
        (b"\t37\t\v\f\r\n100", [b"98.599998", b"212.000000"]),
        (b"37\r\n12\r\n", [b"98.599998", b"53.599998"]),
        (b"37", [b"98.599998"]),
        (b"12abc\n", [b"53.599998", None]),
        (b"1e\n", [b"33.799999", None]),
        (b"1e+\n", [b"33.799999", None]),
        (b"2E-3x\n", [b"32.003601", None]),
        (b"0x10\n", [b"32.000000", None]),
        (b"-.5\n", [b"31.100000"]),
        (b"", []),
        (b" \n\t\n", []),
        (b" " * 3_000_000 + b"37" + b"\n" * 3_000_000, [b"98.599998"]),
    ]

    def test_cases(self):
        for given, want in self.cases:
            with self.subTest(input=given[:40]):
                out, _, status = run(given)
                self.assertEqual(out, dialogue(*want))
                self.assertEqual(status, 1 if None in want else 0)

    def test_arguments_are_ignored(self):
        for args in (["--help"], ["-x", "1"], ["42"]):
            with self.subTest(args=args):
                self.assertEqual(run(b"37\n", *args), (dialogue(b"98.599998"), b"", 0))


class Rejections(unittest.TestCase):
    """A word that is not a number, or a number out of range, is told on
    standard error, skipped, and the work goes on; the exit status is 1."""

    cases = [
        # input, message (without the line end), results in order
        (b"abc\n37\n", b'ctof: line 1: not a number: "abc"', [None, b"98.599998"]),
        (b"1\n2\n\nzz 3", b'ctof: line 4: not a number: "zz"',
         [b"33.799999", b"35.599998", None, b"37.400002"]),
        (b"inf", b'ctof: line 1: not a number: "inf"', [None]),
        (b"nan", b'ctof: line 1: not a number: "nan"', [None]),
        (b"-", b'ctof: line 1: not a number: "-"', [None]),
        (b".", b'ctof: line 1: not a number: "."', [None]),
        (b"+-5", b'ctof: line 1: not a number: "+-5"', [None]),
        (b"-.e1", b'ctof: line 1: not a number: "-.e1"', [None]),
        # The a after \x01 is a hex digit that would extend that escape.
        (b"\x00\x01a\x7f\xff\x1b[2J",
         b'ctof: line 1: not a number: "\\x00\\x01\\x61\\x7F\\xFF\\x1B[2J"', [None]),
        (b"a" * 40, b'ctof: line 1: not a number: "' + b"a" * 40 + b'"', [None]),
        (b"b" * 41, b'ctof: line 1: not a number: "' + b"b" * 40 + b'..."', [None]),
        (b"c" * 5_000_000 + b" 0", b'ctof: line 1: not a number: "' + b"c" * 40 + b'..."',
         [None, b"32.000000"]),
        (b"1e39", b'ctof: line 1: out of range: "1e39"', [None]),
        (b"-1e39", b'ctof: line 1: out of range: "-1e39"', [None]),
        (b"2e38", b'ctof: line 1: out of range: "2e38"', [None]),
        (b"-2e38", b'ctof: line 1: out of range: "-2e38"', [None]),
        (b"1" + b"0" * 60, b'ctof: line 1: out of range: "' + b"1" + b"0" * 39 + b'..."', [None]),
        (b"1e99999999999999999999", b'ctof: line 1: out of range: "1e99999999999999999999"',
         [None]),
        (b"1e39x", b'ctof: line 1: out of range: "1e39"', [None, None]),
    ]

    def test_cases(self):
        for given, message, want in self.cases:
            with self.subTest(input=given[:40]):
                out, err, status = run(given)
                self.assertEqual(out, dialogue(*want))
                self.assertEqual(err.split(text(b"\n"))[0], message)
                self.assertEqual(status, 1)

    def test_every_rejection_is_told_in_order(self):
        out, err, status = run(b"x 1\ny\n2e38 3\n")
        self.assertEqual(out, dialogue(None, b"33.799999", None, None, b"37.400002"))
        self.assertEqual(err, text(b'ctof: line 1: not a number: "x"\n'
                                   b'ctof: line 2: not a number: "y"\n'
                                   b'ctof: line 3: out of range: "2e38"\n'))
        self.assertEqual(status, 1)

    def test_out_of_range_first_last_and_side_by_side_in_one_block(self):
        # Held together, the numbers make one block: the out-of-range ones
        # stand at its start, side by side in it and at its end, among
        # results of 1000 and more and below 1/2, written apart from the
        # common ones.
        out, err, status = run(b"2e38 1000 -1e39 1e39 -17.9 37 -2e38\n")
        self.assertEqual(out, dialogue(None, b"1832.000000", None, None, b"-0.219999",
                                       b"98.599998", None))
        self.assertEqual(err, text(b'ctof: line 1: out of range: "2e38"\n'
                                   b'ctof: line 1: out of range: "-1e39"\n'
                                   b'ctof: line 1: out of range: "1e39"\n'
                                   b'ctof: line 1: out of range: "-2e38"\n'))
        self.assertEqual(status, 1)


class ByteOrderMark(unittest.TestCase):
    """A UTF-8 byte-order mark, which editors on Windows put at the start of
    a file, is skipped there; anywhere else, or cut short, its bytes are a
    word that is not a number."""

    MARK = b"\xef\xbb\xbf"
    cases = [
        # input, results in order (None: a rejected word), first message
        (MARK + b"37\n", [b"98.599998"], b""),
        (MARK + b"\r\n-40\r\n100\r\n", [b"-40.000000", b"212.000000"], b""),
        (MARK, [], b""),
        (MARK + b"abc\n", [None], b'ctof: line 1: not a number: "abc"'),
        (MARK + MARK + b"37\n", [None],
         b'ctof: line 1: not a number: "\\xEF\\xBB\\xBF\\x33\\x37"'),
        (b"37\n" + MARK + b"37\n", [b"98.599998", None],
         b'ctof: line 2: not a number: "\\xEF\\xBB\\xBF\\x33\\x37"'),
        (b" " + MARK + b"37\n", [None],
         b'ctof: line 1: not a number: "\\xEF\\xBB\\xBF\\x33\\x37"'),
        (b"\xef\xbb" + b"37\n", [None], b'ctof: line 1: not a number: "\\xEF\\xBB\\x33\\x37"'),
        (b"\xef\xbb", [None], b'ctof: line 1: not a number: "\\xEF\\xBB"'),
    ]

    def check(self, out, err, status, want, message):
        self.assertEqual(out, dialogue(*want))
        self.assertEqual(err.split(text(b"\n"))[0], message)
        self.assertEqual(status, 1 if None in want else 0)

    def test_through_a_pipe(self):
        for given, want, message in self.cases:
            with self.subTest(input=given):
                self.check(*run(given), want, message)

    def test_from_a_file(self):
        for given, want, message in self.cases:
            with self.subTest(input=given), tempfile.TemporaryFile() as f:
                f.write(given)
                f.seek(0)
                p = subprocess.run(command(), stdin=f, capture_output=True, timeout=60,
                                   env=dict(os.environ, WINEDEBUG="-all"))
                self.check(p.stdout, p.stderr, p.returncode, want, message)


if __name__ == "__main__":
    unittest.main()

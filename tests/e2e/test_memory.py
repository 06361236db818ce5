# SPDX-License-Identifier: MIT
"""ctof holds a bounded amount of memory whatever its input: a gigabyte of
numbers, or one number of a hundred million digits, streamed through a pipe,
peak at no more than a one-number run does (within 1 MiB). POSIX only."""

import os
import subprocess
import tempfile
import threading
import unittest

from ctof_process import PROMPT, RESULT, command, dialogue

MIB = 1024 * 1024


def run_streamed(chunks):
    """Runs ctof on the bytes that chunks yields, fed through a pipe by a
    thread; returns (stdout bytes up to the first 4 KiB and the last 4 KiB,
    total stdout size, status, peak resident memory in bytes).

    GNU time measures the peak: a child of this Python process would carry
    the interpreter's own size in its peak from before its exec."""
    report = tempfile.NamedTemporaryFile(mode="r")
    gnu_time = os.environ.get("CTOF_TIME", "/usr/bin/time")
    p = subprocess.Popen([gnu_time, "-f", "%M", "-o", report.name, *command()],
                         stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL)

    def feed():
        try:
            for c in chunks:
                p.stdin.write(c)
        except BrokenPipeError:
            pass
        finally:
            p.stdin.close()

    feeder = threading.Thread(target=feed)
    feeder.start()
    head, tail, size = b"", b"", 0
    while chunk := p.stdout.read(1 << 20):
        if len(head) < 4096:
            head += chunk[:4096 - len(head)]
        tail = (tail + chunk)[-4096:]
        size += len(chunk)
    p.stdout.close()
    feeder.join()
    status = p.wait()
    with report:
        peak = int(report.read().split()[-1]) * 1024  # %M is in KiB
    return head, tail, size, status, peak


class BoundedMemory(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        _, _, _, status, cls.baseline = run_streamed([b"37\n"])
        assert status == 0

    def test_a_gigabyte_of_numbers(self):
        line = b"-12.34\n"
        block = line * (MIB // len(line))
        blocks = 1024
        head, tail, size, status, peak = run_streamed(block for _ in range(blocks))
        count = blocks * (MIB // len(line))
        one = PROMPT + RESULT + b"9.788000"
        self.assertEqual(status, 0)
        self.assertEqual(size, count * len(one) + len(PROMPT))
        self.assertEqual(head, (one * 100)[:4096])
        self.assertEqual(tail, ((one * 100) + PROMPT)[-4096:])
        self.assertLessEqual(peak, self.baseline + MIB, f"peak {peak} against {self.baseline}")

    def test_a_number_of_a_hundred_million_digits(self):
        # 16777217 lies halfway between the floats 16777216 and 16777218;
        # only the last of its hundred million digits decides that it rounds
        # up, to the odd neighbour 16777218.
        zeros = b"0" * MIB

        def digits():
            yield b"16777217."
            for _ in range(95):
                yield zeros
            yield b"1\n"

        head, _, _, status, peak = run_streamed(digits())
        self.assertEqual(status, 0)
        self.assertEqual(head, dialogue(b"30199024.000000"))
        self.assertLessEqual(peak, self.baseline + MIB, f"peak {peak} against {self.baseline}")

    def test_without_its_last_digit_it_rounds_to_even(self):
        head, _, _, status, _ = run_streamed([b"16777217.", b"0" * 1000, b"\n"])
        self.assertEqual(status, 0)
        self.assertEqual(head, dialogue(b"30199020.000000"))


if __name__ == "__main__":
    unittest.main()

# SPDX-License-Identifier: MIT
"""ctof driven line by line through pipes, as a script would: every prompt
arrives before the next line is sent, and nothing waits in a buffer."""

import os
import select
import subprocess
import time
import unittest

from ctof_process import PROMPT, RESULT, command, text


class LineByLine(unittest.TestCase):

    def setUp(self):
        self.p = subprocess.Popen(command(), stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, bufsize=0,
                                  env=dict(os.environ, WINEDEBUG="-all"))

    def tearDown(self):
        for f in (self.p.stdin, self.p.stdout, self.p.stderr):
            f.close()
        if self.p.poll() is None:
            self.p.kill()
            self.p.wait()

    def receive(self, want, stream=None, timeout=20):
        """Reads from the program until want has arrived; fails if more
        arrives or if it does not arrive in time."""
        stream = stream or self.p.stdout
        got = b""
        deadline = time.monotonic() + timeout
        while len(got) < len(want):
            left = deadline - time.monotonic()
            ready, _, _ = select.select([stream], [], [], max(left, 0))
            if not ready:
                break
            chunk = os.read(stream.fileno(), len(want) - len(got))
            if not chunk:
                break
            got += chunk
        self.assertEqual(got, want)

    def nothing_more(self, wait=0.3):
        ready, _, _ = select.select([self.p.stdout, self.p.stderr], [], [], wait)
        self.assertEqual(ready, [], "the program wrote without being given a line")

    def send(self, line):
        self.p.stdin.write(line)

    def test_each_prompt_arrives_before_the_next_line(self):
        self.receive(text(PROMPT))
        for given, result in [(b"37\n", b"98.599998"), (b"12 34\n", None), (b"-40\n", b"-40.000000")]:
            self.send(given)
            if result is None:
                self.receive(text(RESULT + b"53.599998" + PROMPT + RESULT + b"93.199997" + PROMPT))
            else:
                self.receive(text(RESULT + result + PROMPT))
            self.nothing_more()
        self.p.stdin.close()
        self.assertEqual(self.p.wait(timeout=20), 0)

    def test_blank_lines_bring_no_prompt(self):
        self.receive(text(PROMPT))
        self.send(b"\n")
        self.send(b"   \t\n")
        self.nothing_more()
        self.send(b"0\n")
        self.receive(text(RESULT + b"32.000000" + PROMPT))

    def test_a_number_at_the_end_of_a_write_waits_for_its_end(self):
        # "3" may be the start of "37": no result before the number has ended.
        self.receive(text(PROMPT))
        self.send(b"3")
        self.nothing_more()
        self.send(b"7\n")
        self.receive(text(RESULT + b"98.599998" + PROMPT))

    def test_a_byte_order_mark_sent_a_byte_at_a_time_is_skipped(self):
        self.receive(text(PROMPT))
        for byte in (b"\xef", b"\xbb", b"\xbf"):
            self.send(byte)
            self.nothing_more()
        self.send(b"37\n")
        self.receive(text(RESULT + b"98.599998" + PROMPT))
        self.p.stdin.close()
        self.assertEqual(self.p.wait(timeout=20), 0)

    def test_the_start_of_a_byte_order_mark_alone_is_a_word(self):
        self.receive(text(PROMPT))
        for byte in (b"\xef", b"\xbb"):
            self.send(byte)
            self.nothing_more()
        self.send(b" 5\n")
        self.receive(text(b'ctof: line 1: not a number: "\\xEF\\xBB"\n'), self.p.stderr)
        self.receive(text(PROMPT + RESULT + b"41.000000" + PROMPT))
        self.p.stdin.close()
        self.assertEqual(self.p.wait(timeout=20), 1)

    def test_a_rejection_is_told_at_once(self):
        self.receive(text(PROMPT))
        self.send(b"abc\n")
        self.receive(text(b'ctof: line 1: not a number: "abc"\n'), self.p.stderr)
        self.receive(text(PROMPT))
        self.send(b"5\n")
        self.receive(text(RESULT + b"41.000000" + PROMPT))
        self.p.stdin.close()
        self.assertEqual(self.p.wait(timeout=20), 1)


if __name__ == "__main__":
    unittest.main()

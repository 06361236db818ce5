"""ctof at a real terminal (a pseudo-terminal that echoes what is typed, as
a terminal does): what the screen shows, the end-of-file key and the
interrupt key. POSIX only."""

import fcntl
import os
import select
import signal
import subprocess
import termios
import time
import unittest

from ctof_process import command

# What the terminal shows: the program's line feeds and the typed line ends
# both reach the screen as a carriage return and a line feed.
PROMPT = b"\r\nType temperature in degrees centrigrade:"
RESULT = b"The temperature in degrees fahrenheit is "


class Terminal(unittest.TestCase):

    def setUp(self):
        self.master, slave = os.openpty()

        def controlling_terminal():
            os.setsid()
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)
            signal.signal(signal.SIGINT, signal.SIG_DFL)

        self.p = subprocess.Popen(command(), stdin=slave, stdout=slave, stderr=slave,
                                  preexec_fn=controlling_terminal)
        os.close(slave)
        self.screen = b""

    def tearDown(self):
        if self.p.poll() is None:
            self.p.kill()
            self.p.wait()
        os.close(self.master)

    def read_for(self, seconds):
        """Everything the screen receives in the next seconds."""
        got = b""
        deadline = time.monotonic() + seconds
        while (left := deadline - time.monotonic()) > 0:
            ready, _, _ = select.select([self.master], [], [], left)
            if not ready:
                break
            try:
                chunk = os.read(self.master, 4096)
            except OSError:  # the program has gone and the terminal closed
                break
            if not chunk:
                break
            got += chunk
        self.screen += got
        return got

    def wait_for(self, want, timeout=20):
        deadline = time.monotonic() + timeout
        while not self.screen.endswith(want) and time.monotonic() < deadline:
            self.read_for(0.05)
        self.assertTrue(self.screen.endswith(want), self.screen)

    def type(self, keys):
        os.write(self.master, keys)

    def test_the_screen_of_one_conversion(self):
        self.wait_for(PROMPT)
        self.type(b"37\n")
        self.wait_for(RESULT + b"98.599998" + PROMPT)
        # An empty first line, the prompt with the typed 37 after its colon,
        # the result on a line of its own, and the prompt again, waiting.
        self.assertEqual(self.screen,
                         b"\r\n"
                         b"Type temperature in degrees centrigrade:37\r\n"
                         b"The temperature in degrees fahrenheit is 98.599998\r\n"
                         b"Type temperature in degrees centrigrade:")
        self.assertIsNone(self.p.poll())

    def test_blank_lines_wait_without_a_new_prompt(self):
        self.wait_for(PROMPT)
        self.type(b"\n")
        self.type(b"  \t\n")
        self.assertEqual(self.read_for(0.5), b"\r\n  \t\r\n")
        self.type(b"100\n")
        self.wait_for(b"100\r\n" + RESULT + b"212.000000" + PROMPT)

    def test_end_of_file_key_ends_on_a_fresh_line(self):
        self.wait_for(PROMPT)
        self.type(b"-40\n")
        self.wait_for(RESULT + b"-40.000000" + PROMPT)
        self.type(bytes([termios.tcgetattr(self.master)[6][termios.VEOF][0]]))
        self.assertEqual(self.p.wait(timeout=20), 0)
        self.read_for(0.3)
        self.assertTrue(self.screen.endswith(PROMPT + b"\r\n"), self.screen)

    def test_interrupt_key_ends_it_writing_nothing(self):
        self.wait_for(PROMPT)
        self.type(bytes([termios.tcgetattr(self.master)[6][termios.VINTR][0]]))
        self.assertEqual(self.p.wait(timeout=20), -signal.SIGINT)
        after = self.read_for(0.3)
        # The terminal itself may echo the key as ^C; the program adds nothing.
        self.assertIn(after, (b"", b"^C"))

    def test_rejection_at_the_terminal(self):
        self.wait_for(PROMPT)
        self.type(b"abc\n")
        self.wait_for(b'ctof: line 1: not a number: "abc"\r\n' + PROMPT)
        self.assertEqual(self.screen,
                         PROMPT + b"abc\r\n"
                         b'ctof: line 1: not a number: "abc"\r\n' + PROMPT)


if __name__ == "__main__":
    unittest.main()

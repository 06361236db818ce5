# SPDX-License-Identifier: MIT
"""ctof at a real terminal (a pseudo-terminal that echoes what is typed, as
a terminal does): what the screen shows, the end-of-file key and the
interrupt key. POSIX only."""

import errno
import fcntl
import os
import select
import shlex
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


class Screen(unittest.TestCase):
    """A pseudo-terminal whose screen a test reads; start runs ctof with its
    standard output there, and standard input and error there too unless
    given."""

    def setUp(self):
        self.master, self.slave = os.openpty()
        self.p = None
        self.screen = b""

    def start(self, stdin=None, stderr=None, args=None):
        def controlling_terminal():
            os.setsid()
            fcntl.ioctl(1, termios.TIOCSCTTY, 0)
            signal.signal(signal.SIGINT, signal.SIG_DFL)

        self.p = subprocess.Popen(args or command(),
                                  stdin=self.slave if stdin is None else stdin,
                                  stdout=self.slave,
                                  stderr=self.slave if stderr is None else stderr,
                                  preexec_fn=controlling_terminal)
        os.close(self.slave)

    def tearDown(self):
        if self.p is not None and self.p.poll() is None:
            self.p.kill()
            self.p.wait()
        if self.p is None:
            os.close(self.slave)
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

    def type_end_of_file(self):
        self.type(bytes([termios.tcgetattr(self.master)[6][termios.VEOF][0]]))


class Terminal(Screen):
    """ctof with standard input, output and error at one terminal."""

    def setUp(self):
        super().setUp()
        self.start()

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
        self.type_end_of_file()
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

    def test_the_cursor_is_found_from_the_last_byte_held(self):
        # The first line leaves its output in the buffer, and the second
        # writes less over it: the two results of 46 bytes put a prompt's
        # line feed right after the byte where the second line's output (a
        # result of 9 bytes, one of 41, and their prompts) ends. The byte
        # before the cursor is the last one held, not any byte after it.
        self.wait_for(PROMPT)
        self.type(b"1.8e38 1.8e38\n")
        self.wait_for(b"323999993292090164525426961202626428928.000000" + PROMPT)
        self.type(b"0 1e33 x\n")
        self.wait_for(b'ctof: line 2: not a number: "x"\r\n' + PROMPT)
        self.assertTrue(self.screen.endswith(
            PROMPT + b"0 1e33 x\r\n" + RESULT + b"32.000000" + PROMPT + RESULT +
            b"1799999943669557642368626884345856.000000" + PROMPT + b"\r\n"
            b'ctof: line 2: not a number: "x"\r\n' + PROMPT), self.screen)

    def test_end_of_file_key_inside_a_line(self):
        # The key hands over "abc" with no line end, and the second one
        # ends the input: the cursor stands after the typed word, so the
        # message starts below it.
        self.wait_for(PROMPT)
        self.type(b"abc")
        self.wait_for(PROMPT + b"abc")
        self.type_end_of_file()
        self.type_end_of_file()
        self.assertEqual(self.p.wait(timeout=20), 1)
        self.read_for(0.3)
        self.assertEqual(self.screen,
                         PROMPT + b"abc\r\n"
                         b'ctof: line 1: not a number: "abc"\r\n' + PROMPT + b"\r\n")

    def test_end_of_file_key_after_a_number_inside_a_line(self):
        # The number's result is no message: it follows the typed text as
        # it does with redirected input, and the message after it starts on
        # a line of its own.
        self.wait_for(PROMPT)
        self.type(b"37 x")
        self.wait_for(PROMPT + b"37 x")
        self.type_end_of_file()
        self.type_end_of_file()
        self.assertEqual(self.p.wait(timeout=20), 1)
        self.read_for(0.3)
        self.assertEqual(self.screen,
                         PROMPT + b"37 x" + RESULT + b"98.599998" + PROMPT + b"\r\n"
                         b'ctof: line 1: not a number: "x"\r\n' + PROMPT + b"\r\n")

    def check_a_signal_adds_nothing(self, sig):
        self.wait_for(PROMPT)
        self.type(b"37\n")
        self.wait_for(RESULT + b"98.599998" + PROMPT)
        screen = self.screen
        self.p.send_signal(sig)
        self.assertEqual(self.p.wait(timeout=20), -sig)
        self.read_for(0.3)
        self.assertEqual(self.screen, screen)

    def test_sigterm_adds_nothing_to_the_screen(self):
        self.check_a_signal_adds_nothing(signal.SIGTERM)

    def test_sighup_adds_nothing_to_the_screen(self):
        self.check_a_signal_adds_nothing(signal.SIGHUP)

    def test_rejection_at_the_terminal(self):
        self.wait_for(PROMPT)
        self.type(b"abc\n")
        self.wait_for(b'ctof: line 1: not a number: "abc"\r\n' + PROMPT)
        self.assertEqual(self.screen,
                         PROMPT + b"abc\r\n"
                         b'ctof: line 1: not a number: "abc"\r\n' + PROMPT)

    def test_a_rejection_inside_a_line_starts_a_line_of_its_own(self):
        # The rejected word follows a number, or another rejected word, on
        # the typed line: the prompt then stands at the cursor, and the
        # message goes below it rather than after its colon.
        self.wait_for(PROMPT)
        self.type(b"37 C\n")
        self.wait_for(b'ctof: line 1: not a number: "C"\r\n' + PROMPT)
        self.assertEqual(self.screen,
                         b"\r\n"
                         b"Type temperature in degrees centrigrade:37 C\r\n"
                         b"The temperature in degrees fahrenheit is 98.599998\r\n"
                         b"Type temperature in degrees centrigrade:\r\n"
                         b'ctof: line 1: not a number: "C"\r\n' + PROMPT)
        self.type(b"x 1e39\n")
        self.wait_for(b'ctof: line 2: out of range: "1e39"\r\n' + PROMPT)
        self.assertTrue(self.screen.endswith(
            PROMPT + b"x 1e39\r\n"
            b'ctof: line 2: not a number: "x"\r\n' + PROMPT + b"\r\n"
            b'ctof: line 2: out of range: "1e39"\r\n' + PROMPT), self.screen)


class ReadErrorAtTheTerminal(Screen):

    def test_a_read_error_starts_a_line_of_its_own(self):
        # A background job of the terminal whose SIGTTIN is ignored gets
        # EIO when it reads, and may still write there: the shell, with job
        # control on, starts ctof so.
        self.start(args=["sh", "-c", "set -m; trap '' TTIN; " +
                         " ".join(shlex.quote(a) for a in command()) + " & wait $!"])
        self.assertEqual(self.p.wait(timeout=20), 2)
        self.read_for(0.3)
        self.assertEqual(self.screen,
                         PROMPT + b"\r\nctof: read error: " + os.strerror(errno.EIO).encode() +
                         b"\r\n")


class ApartFromTheTerminal(Screen):
    """Where standard input or standard error is not the terminal of standard
    output, a message has the bytes it has everywhere: no line end is added
    before it."""

    TYPED = b"37 C\n"
    MESSAGE = b'ctof: line 1: not a number: "C"'

    def test_redirected_input(self):
        # Standard output and error share the terminal, but nothing typed is
        # echoed: the screen shows the program's bytes alone.
        self.start(stdin=subprocess.PIPE)
        self.p.stdin.write(self.TYPED)
        self.p.stdin.close()
        self.assertEqual(self.p.wait(timeout=20), 1)
        self.read_for(0.3)
        self.assertEqual(self.screen,
                         PROMPT + RESULT + b"98.599998" + PROMPT + self.MESSAGE + b"\r\n" +
                         PROMPT + b"\r\n")

    def check_typed_apart_from_errors(self, stderr, read_errors):
        self.start(stderr=stderr)
        self.wait_for(PROMPT)
        self.type(self.TYPED)
        self.wait_for(RESULT + b"98.599998" + PROMPT + PROMPT)
        self.type_end_of_file()
        self.assertEqual(self.p.wait(timeout=20), 1)
        self.read_for(0.3)
        self.assertEqual(self.screen,
                         PROMPT + b"37 C\r\n" + RESULT + b"98.599998" + PROMPT + PROMPT + b"\r\n")
        self.assertEqual(read_errors(), self.MESSAGE)

    def test_errors_to_a_pipe(self):
        r, w = os.pipe()

        def read_errors():
            os.close(w)
            return os.read(r, 4096).removesuffix(b"\n")

        try:
            self.check_typed_apart_from_errors(w, read_errors)
        finally:
            os.close(r)

    def test_errors_to_another_terminal(self):
        master, slave = os.openpty()
        try:
            def read_errors():
                os.close(slave)
                got = b""
                while select.select([master], [], [], 0.3)[0]:
                    try:
                        chunk = os.read(master, 4096)
                    except OSError:
                        break
                    if not chunk:
                        break
                    got += chunk
                return got.removesuffix(b"\r\n")
            self.check_typed_apart_from_errors(slave, read_errors)
        finally:
            os.close(master)


if __name__ == "__main__":
    unittest.main()

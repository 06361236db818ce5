"""ctof when its streams fail or go away: a failed write is fatal and told
once, a broken pipe ends it as it ends any filter, an interrupt leaves what
was written a prefix of the whole output. The test runner needs POSIX; the
program may be a Windows one under an emulator, where a broken pipe is a
failed write and there are no signals."""

import os
import signal
import subprocess
import tempfile
import time
import unittest

from ctof_process import PROMPT, RESULT, command, dialogue, run, text, windows


def default_signals():
    # The test runner may have been started with these ignored, and an
    # ignored signal stays ignored across exec.
    signal.signal(signal.SIGINT, signal.SIG_DFL)
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)


class WriteAndReadFailures(unittest.TestCase):

    def test_full_device(self):
        with open("/dev/full", "wb") as full:
            p = subprocess.run(command(), input=b"37\n" * 100_000, stdout=full,
                               stderr=subprocess.PIPE, timeout=60)
        self.assertEqual(p.stderr, text(b"ctof: write error: No space left on device\n"))
        self.assertEqual(p.returncode, 2)

    def test_full_device_at_the_first_flush(self):
        # The prompt alone is written out before the program waits for input.
        with open("/dev/full", "wb") as full:
            p = subprocess.run(command(), input=b"", stdout=full, stderr=subprocess.PIPE,
                               timeout=60)
        self.assertEqual(p.stderr, text(b"ctof: write error: No space left on device\n"))
        self.assertEqual(p.returncode, 2)

    def test_standard_output_closed(self):
        p = subprocess.run(command(), input=b"37\n", stderr=subprocess.PIPE, timeout=60,
                           preexec_fn=lambda: os.close(1))
        self.assertEqual(p.stderr, text(b"ctof: write error: Bad file descriptor\n"))
        self.assertEqual(p.returncode, 2)

    def test_standard_input_closed(self):
        p = subprocess.run(command(), capture_output=True, timeout=60,
                           preexec_fn=lambda: os.close(0))
        self.assertEqual(p.stdout, text(PROMPT))
        if windows():
            # What the runtime makes of a missing descriptor varies there.
            self.assertTrue(p.stderr.startswith(b"ctof: read error: "), p.stderr)
        else:
            self.assertEqual(p.stderr, b"ctof: read error: Bad file descriptor\n")
        self.assertEqual(p.returncode, 2)

    @unittest.skipIf(windows(), "a directory is no standard input there")
    def test_standard_input_is_a_directory(self):
        fd = os.open("/", os.O_RDONLY)
        try:
            p = subprocess.run(command(), stdin=fd, capture_output=True, timeout=60)
        finally:
            os.close(fd)
        self.assertEqual(p.stderr, b"ctof: read error: Is a directory\n")
        self.assertEqual(p.returncode, 2)


class GoingAway(unittest.TestCase):

    def test_reader_of_the_pipe_goes_away(self):
        # As in: ctof < big | head -c 100
        with tempfile.TemporaryFile() as big:
            big.write(b"-12.34\n" * 2_000_000)
            big.seek(0)
            p = subprocess.Popen(command(), stdin=big, stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE, preexec_fn=default_signals)
            head = p.stdout.read(100)
            p.stdout.close()
            start = time.monotonic()
            status = p.wait(timeout=30)
            elapsed = time.monotonic() - start
            err = p.stderr.read()
            p.stderr.close()
        self.assertEqual(head, dialogue(b"9.788000")[:100])
        if windows():
            # No signal there: the write fails, and that is told.
            self.assertEqual(status, 2)
            self.assertTrue(err.startswith(b"ctof: write error: "), err)
        else:
            self.assertEqual(status, -signal.SIGPIPE)
            self.assertEqual(err, b"")
        self.assertLess(elapsed, 10, "ctof went on writing into a pipe nobody reads")

    @unittest.skipIf(windows(), "a console's interrupt is no signal there")
    def test_interrupt_leaves_a_prefix_of_the_output(self):
        with tempfile.TemporaryFile() as out:
            p = subprocess.Popen(command(), stdin=subprocess.PIPE, stdout=out,
                                 stderr=subprocess.PIPE, preexec_fn=default_signals)
            chunk = b"37\n" * 10_000
            deadline = time.monotonic() + 0.5
            while time.monotonic() < deadline:
                p.stdin.write(chunk)
            p.send_signal(signal.SIGINT)
            try:
                p.stdin.close()
            except BrokenPipeError:
                pass
            status = p.wait(timeout=30)
            err = p.stderr.read()
            p.stderr.close()
            out.seek(0)
            written = out.read()
        self.assertEqual(status, -signal.SIGINT)
        self.assertEqual(err, b"")
        self.assertGreater(len(written), 0)
        one = PROMPT + RESULT + b"98.599998"
        whole = one * (len(written) // len(one) + 1)
        self.assertEqual(written, whole[:len(written)])


class Arrival(unittest.TestCase):

    def test_one_byte_per_write_gives_the_same_output(self):
        given = b"37 12.5\n-40\r\n1e2 abc 1.8e38\n\n.5"
        want = run(given)
        p = subprocess.Popen(command(), stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE)
        for i in range(len(given)):
            p.stdin.write(given[i:i + 1])
            p.stdin.flush()
            time.sleep(0.002)
        p.stdin.close()
        got = (p.stdout.read(), p.stderr.read(), p.wait(timeout=30))
        p.stdout.close()
        p.stderr.close()
        self.assertEqual(got, want)


if __name__ == "__main__":
    unittest.main()

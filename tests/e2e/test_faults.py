# SPDX-License-Identifier: MIT
"""ctof when its streams fail or go away: a failed write is fatal and told
once, a broken pipe ends it as it ends any filter, input and output that
come and go slowly change nothing (interrupts: test_interrupts.py). The
test runner needs POSIX; the program may be a Windows one under an
emulator, where a broken pipe is a failed write and there are no signals."""

import errno
import os
import resource
import signal
import socket
import subprocess
import tempfile
import time
import unittest

from ctof_process import PROMPT, command, dialogue, run, text, windows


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

    @unittest.skipIf(windows(), "no file size limit there")
    def test_a_write_that_fails_at_a_later_flush(self):
        # The file size limit cuts the k-th write out of a full buffer short,
        # and the next write fails: the file holds the output up to the
        # limit, and the failure is told once.
        count = 20_000
        full = dialogue(*[b"98.599998"] * count)
        for limit in (65536 + 100, 2 * 65536 + 7, 3 * 65536 + 5000, 4 * 65536, 5 * 65536 + 1):
            def limited(limit=limit):
                resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
                signal.signal(signal.SIGXFSZ, signal.SIG_IGN)

            with self.subTest(limit=limit), tempfile.TemporaryFile() as out:
                p = subprocess.run(command(), input=b"37\n" * count, stdout=out,
                                   stderr=subprocess.PIPE, preexec_fn=limited, timeout=60)
                out.seek(0)
                got = out.read()
                self.assertEqual((p.returncode, p.stderr),
                                 (2, b"ctof: write error: " + os.strerror(errno.EFBIG).encode() +
                                  b"\n"))
                self.assertEqual(got, full[:limit])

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


def run_failing_after(given):
    """Runs ctof with standard input one end of a socket pair whose other
    end has sent given and was then closed with a byte it had not read:
    ctof reads the bytes given, then its read fails with ECONNRESET. Returns
    (stdout, stderr, status)."""
    ours, theirs = socket.socketpair()
    with ours, theirs:
        theirs.sendall(b"x")  # left unread in ours: closing it resets the pair
        ours.sendall(given)
        ours.close()
        p = subprocess.run(command(), stdin=theirs.fileno(), capture_output=True, timeout=60)
    return p.stdout, p.stderr, p.returncode


@unittest.skipIf(windows(), "a socket is no standard input there")
class ReadFailsMidway(unittest.TestCase):
    """A read that fails after some bytes: ctof writes out the results of
    the numbers it had read whole, tells the failure and ends with status 2.
    A number counts only once a byte that ends it has arrived; the text of
    the reading that failed counts for nothing."""

    # input, then for each result the bytes that must have arrived for it
    # (None: only the end of input ends that number)
    cases = [
        (b"37 1e+5", [(b"98.599998", 3), (b"212.000000", None)]),
        (b"37 -40", [(b"98.599998", 3), (b"-40.000000", None)]),
        (b"37\n12345\n", [(b"98.599998", 3), (b"22253.000000", 9)]),
        (b"37 12.5e", [(b"98.599998", 3), (b"54.500000", None)]),
    ]

    def test_a_failure_after_every_byte(self):
        told = b"ctof: read error: " + os.strerror(errno.ECONNRESET).encode() + b"\n"
        for given, results in self.cases:
            for k in range(len(given) + 1):
                with self.subTest(input=given, failing_after=k):
                    whole = [r for r, needs in results if needs is not None and needs <= k]
                    self.assertEqual(run_failing_after(given[:k]), (dialogue(*whole), told, 2))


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


@unittest.skipIf(windows(), "standard pipes are blocking there")
class NotReady(unittest.TestCase):
    """A descriptor set non-blocking (by a parent, or a sibling sharing it)
    answers "not ready" until it is: ctof waits, and nothing fails."""

    def test_non_blocking_input_fed_slowly(self):
        r, w = os.pipe()
        os.set_blocking(r, False)
        with os.fdopen(w, "wb", buffering=0) as feed:
            p = subprocess.Popen(command(), stdin=r, stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE)
            os.close(r)
            time.sleep(0.3)
            feed.write(b"37\n")
            time.sleep(0.3)
            feed.write(b"12\n")
        out, err = p.communicate(timeout=30)
        self.assertEqual((out, err, p.returncode), (dialogue(b"98.599998", b"53.599998"), b"", 0))

    def test_non_blocking_output_drained_slowly(self):
        count = 20_000
        r, w = os.pipe()
        os.set_blocking(w, False)
        with tempfile.TemporaryFile() as given:
            given.write(b"37\n" * count)
            given.seek(0)
            p = subprocess.Popen(command(), stdin=given, stdout=w, stderr=subprocess.PIPE)
        os.close(w)
        got = b""
        with os.fdopen(r, "rb", buffering=0) as drain:
            while chunk := drain.read(4096):
                got += chunk
                time.sleep(0.0005)
        status = p.wait(timeout=60)
        err = p.stderr.read()
        p.stderr.close()
        self.assertEqual(err, b"")
        self.assertEqual(status, 0)
        self.assertEqual(got, dialogue(*[b"98.599998"] * count))


if __name__ == "__main__":
    unittest.main()

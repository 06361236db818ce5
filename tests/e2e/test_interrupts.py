# SPDX-License-Identifier: MIT
"""ctof interrupted: SIGINT, SIGTERM and SIGHUP end it by their default
action once what it produced is written out, whatever signal set-up it
inherited and however slowly its readers take its output. The test runner
needs POSIX; under an emulator for Windows there are no signals, and these
tests skip themselves."""

import array
import fcntl
import os
import select
import signal
import socket
import subprocess
import tempfile
import termios
import threading
import time
import unittest

from ctof_process import PROMPT, RESULT, command, dialogue, text, windows
from test_faults import default_signals

# A number that takes the reader's long way (its digits go on past a float's
# midpoint), so that ctof is slow enough for the interrupt tests to stop it
# early on, with an output of some megabytes.
SLOW = b"1.00000005960464477539062500000000000000000000000000001\n"
SLOW_TEXT = PROMPT + RESULT + b"33.799999"


# Linux's fcntl command for a pipe's capacity (fcntl.F_GETPIPE_SZ from
# Python 3.10 on).
F_GETPIPE_SZ = getattr(fcntl, "F_GETPIPE_SZ", 1032)


def unread(fd):
    """The bytes written into the pipe fd reads from and not yet read."""
    count = array.array("i", [0])
    fcntl.ioctl(fd, termios.FIONREAD, count)
    return count[0]


def took_the_interrupt(test, p):
    """Waits until ctof, having taken its interrupt, ignores SIGPIPE (the
    SigIgn mask of /proc/PID/status), which it does from then on."""
    bit = 1 << (signal.SIGPIPE - 1)
    deadline = time.monotonic() + 10
    while True:
        with open(f"/proc/{p.pid}/status") as status:
            ignored = next(int(line.split()[1], 16) for line in status
                           if line.startswith("SigIgn:"))
        if ignored & bit:
            return
        test.assertLess(time.monotonic(), deadline, "ctof did not take the interrupt")
        time.sleep(0.01)


def check_prefix(test, out, answer=SLOW_TEXT, whole_text=True):
    """Checks, block by block, that the file out holds a prefix of the
    output for a run of one number whose answer (a prompt and its result) is
    given, the SLOW number's by default; and with whole_text that it ends on
    a whole text (after a prompt or a result). Returns its size."""
    one = text(answer)
    block = one * 4096
    out.seek(0)
    size = 0
    while piece := out.read(len(block)):
        test.assertEqual(piece, block[:len(piece)], f"at byte {size}")
        size += len(piece)
    if whole_text:
        test.assertIn(size % len(one), (0, len(text(PROMPT))), f"torn after {size} bytes")
    return size


@unittest.skipIf(windows(), "a console's interrupt is no signal there")
class Interrupt(unittest.TestCase):
    """An interrupt loses nothing: ctof writes out every text it produced and
    ends by the signal's default action, writing nothing of its own; a
    second signal, or a reader that takes nothing, does not hold it."""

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
            self.assertEqual(status, -signal.SIGINT)
            self.assertEqual(err, b"")
            # The output grows with the program's speed (hundreds of MB).
            size = check_prefix(self, out, PROMPT + RESULT + b"98.599998", whole_text=False)
        self.assertGreater(size, 0)

    @classmethod
    def setUpClass(cls):
        cls.given = tempfile.TemporaryFile()
        # 168 MB: 0.7 to 1.2 s of work on one core of this machine, well
        # past the latest signal's moment below (a third of it took 0.24 to
        # 0.41 s, and ended before the 0.3 s signal).
        cls.given.write(SLOW * 3_000_000)

    @classmethod
    def tearDownClass(cls):
        cls.given.close()

    def start(self, stdout):
        self.given.seek(0)
        return subprocess.Popen(command(), stdin=self.given, stdout=stdout,
                                stderr=subprocess.PIPE, preexec_fn=default_signals)

    def test_each_signal_at_many_moments(self):
        for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            for after in (0.002, 0.01, 0.03, 0.06, 0.1, 0.2, 0.3):
                with self.subTest(signal=sig.name, after=after), \
                        tempfile.TemporaryFile() as out:
                    p = self.start(out)
                    time.sleep(after)
                    p.send_signal(sig)
                    status = p.wait(timeout=30)
                    err = p.stderr.read()
                    p.stderr.close()
                    self.assertEqual((status, err), (-sig, b""))
                    check_prefix(self, out)

    def fill_the_pipe(self, blocking=True):
        """Starts ctof writing into a pipe that nobody reads (its writing end
        non-blocking unless blocking), and waits until it is full; returns
        (process, the reading end)."""
        r, w = os.pipe()
        os.set_blocking(w, blocking)
        p = self.start(w)
        os.close(w)
        # Full when the bytes unread fill the pipe's capacity but for less
        # than a page (writes fill pages in part): only then has ctof surely
        # started, caught the interrupts and come to wait on its write,
        # however slowly it starts (under an emulator, say).
        full = fcntl.fcntl(r, F_GETPIPE_SZ) - 4096
        deadline = time.monotonic() + 30
        while unread(r) < full:
            self.assertLess(time.monotonic(), deadline, "the pipe never filled")
            time.sleep(0.01)
        return p, os.fdopen(r, "rb")

    def test_a_second_signal_ends_it_at_once(self):
        p, pipe = self.fill_the_pipe()
        with pipe:
            p.send_signal(signal.SIGINT)
            time.sleep(0.1)
            start = time.monotonic()
            p.send_signal(signal.SIGTERM)
            status = p.wait(timeout=30)
            elapsed = time.monotonic() - start
            p.stderr.close()
        self.assertEqual(status, -signal.SIGTERM)
        self.assertLess(elapsed, 0.5)

    def test_a_reader_that_takes_nothing_does_not_hold_it(self):
        p, pipe = self.fill_the_pipe()
        with pipe:
            start = time.monotonic()
            p.send_signal(signal.SIGINT)
            status = p.wait(timeout=30)
            elapsed = time.monotonic() - start
            err = p.stderr.read()
            p.stderr.close()
            with tempfile.TemporaryFile() as out:
                out.write(pipe.read())
                check_prefix(self, out, whole_text=False)
        self.assertEqual((status, err), (-signal.SIGINT, b""))
        self.assertLess(elapsed, 5)

    def test_a_reader_that_stops_at_the_interrupt_at_many_moments(self):
        # A reader slower than ctof stops at the moment of the interrupt, so
        # that the interrupt comes while ctof writes, waits to write, or is
        # about to: at every moment it ends by the signal, within the second
        # it waits for a reader that takes nothing. The runs go side by side;
        # half of them write to a non-blocking pipe, and so wait in poll.
        def read_until(r, stop, into):
            while not stop.is_set():
                if select.select([r], [], [], 0.005)[0] and not stop.is_set():
                    into.append(os.read(r, 4096))
                    time.sleep(0.001)

        runs = []
        for k in range(24):
            r, w = os.pipe()
            os.set_blocking(w, k % 2 == 0)
            given = os.open(f"/proc/self/fd/{self.given.fileno()}", os.O_RDONLY)
            p = subprocess.Popen(command(), stdin=given, stdout=w, stderr=subprocess.PIPE,
                                 preexec_fn=default_signals)
            os.close(given)
            os.close(w)
            stop, got = threading.Event(), []
            reader = threading.Thread(target=read_until, args=(r, stop, got))
            reader.start()
            runs.append((p, r, stop, got, reader, time.monotonic() + 0.05 + 0.007 * k))
        for p, r, stop, got, reader, moment in runs:
            time.sleep(max(0.0, moment - time.monotonic()))
            stop.set()
            p.send_signal(signal.SIGINT)
        for k, (p, r, stop, got, reader, moment) in enumerate(runs):
            with self.subTest(run=k, blocking=k % 2 == 0), tempfile.TemporaryFile() as out:
                reader.join()
                status = ended(self, p, 10)
                err = p.stderr.read()
                p.stderr.close()
                with os.fdopen(r, "rb") as pipe:
                    out.write(b"".join(got) + pipe.read())
                self.assertEqual((status, err), (-signal.SIGINT, b""))
                check_prefix(self, out, whole_text=False)

    def test_the_descriptors_flags_are_given_back(self):
        # The ending makes the descriptor it writes non-blocking; the flags
        # are shared with whoever holds the same open file (a shell's
        # terminal), and are as they were once ctof has ended, whether by
        # the time limit or by a second interrupt.
        for second in (None, signal.SIGTERM):
            with self.subTest(second=second):
                r, w = os.pipe()
                kept = os.dup(w)
                p = self.start(w)
                os.close(w)
                with os.fdopen(r, "rb") as pipe, os.fdopen(kept, "wb") as writer:
                    wait_until_full(self, r, fcntl.fcntl(r, F_GETPIPE_SZ) - PAGE)
                    p.send_signal(signal.SIGINT)
                    if second is not None:
                        time.sleep(0.2)
                        p.send_signal(second)
                    status = ended(self, p, 10)
                    p.stderr.close()
                    self.assertEqual(status, -(second or signal.SIGINT))
                    self.assertTrue(os.get_blocking(writer.fileno()))

    def test_a_reader_that_goes_away_leaves_the_interrupt_to_end_it(self):
        # Whether ctof waits in its write or, non-blocking, in a poll.
        for blocking in (True, False):
            with self.subTest(blocking=blocking):
                p, pipe = self.fill_the_pipe(blocking)
                p.send_signal(signal.SIGHUP)
                # Closed only once ctof has taken the interrupt: a blocked
                # write that meets the closed pipe first raises SIGPIPE, which
                # Linux delivers before a signal sent to the whole process.
                took_the_interrupt(self, p)
                pipe.close()
                status = p.wait(timeout=30)
                err = p.stderr.read()
                p.stderr.close()
                self.assertEqual((status, err), (-signal.SIGHUP, b""))

    def test_a_reader_that_comes_back_gets_everything(self):
        p, pipe = self.fill_the_pipe()
        with pipe, tempfile.TemporaryFile() as out:
            p.send_signal(signal.SIGTERM)
            time.sleep(0.3)
            while chunk := pipe.read(65536):
                out.write(chunk)
            status = p.wait(timeout=30)
            err = p.stderr.read()
            p.stderr.close()
            self.assertEqual((status, err), (-signal.SIGTERM, b""))
            check_prefix(self, out)


# Linux's fcntl command that sets a pipe's capacity (fcntl.F_SETPIPE_SZ from
# Python 3.10 on); one page is the least it takes.
F_SETPIPE_SZ = getattr(fcntl, "F_SETPIPE_SZ", 1031)
PAGE = 4096


def one_page_pipe():
    """A pipe that holds one page: a writer blocked on it waits for its
    reader to take the whole page, as Linux frees a pipe's room a page at a
    time. Returns (read end, write end)."""
    r, w = os.pipe()
    fcntl.fcntl(w, F_SETPIPE_SZ, PAGE)
    return r, w


def wait_until_full(test, r, full):
    """Waits until the pipe that r reads holds at least full bytes unread."""
    deadline = time.monotonic() + 30
    while unread(r) < full:
        test.assertLess(time.monotonic(), deadline, "the pipe never filled")
        time.sleep(0.01)


def set_up(*steps):
    """A preexec_fn that gives ctof the default signals, then the inherited
    set-up that steps make (each a function of no arguments)."""
    def run_steps():
        default_signals()
        for step in steps:
            step()
    return run_steps


def block_alarm():
    signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGALRM})


def ignore_alarm():
    signal.signal(signal.SIGALRM, signal.SIG_IGN)


def alarm_soon():
    signal.setitimer(signal.ITIMER_REAL, 0.3)


def ended(test, p, timeout):
    """The status p ends with within timeout seconds; fails the test, and
    kills p, if it is still running then."""
    try:
        return p.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        p.kill()
        p.wait()
        test.fail(f"ctof still ran {timeout} s later")


@unittest.skipIf(windows(), "a console's interrupt is no signal there")
class InheritedSetUp(unittest.TestCase):
    """ctof leaves every signal but its interrupts as it found them (their
    action and whether they are blocked), and an interrupt ends it the same
    way whatever it inherited."""

    def test_an_interrupt_with_the_alarm_blocked(self):
        # A reader that takes nothing: ctof ends by the interrupt about a
        # second after it, waiting in a write or, non-blocking, in a poll.
        for blocking in (True, False):
            with self.subTest(blocking=blocking), tempfile.TemporaryFile() as given:
                given.write(b"37\n" * 200_000)
                given.seek(0)
                r, w = os.pipe()
                os.set_blocking(w, blocking)
                p = subprocess.Popen(command(), stdin=given, stdout=w, stderr=subprocess.PIPE,
                                     preexec_fn=set_up(block_alarm))
                os.close(w)
                with os.fdopen(r, "rb") as pipe:
                    wait_until_full(self, r, fcntl.fcntl(r, F_GETPIPE_SZ) - PAGE)
                    p.send_signal(signal.SIGINT)
                    status = ended(self, p, 10)
                    err = p.stderr.read()
                    p.stderr.close()
                    self.assertEqual((status, err), (-signal.SIGINT, b""))
                    with tempfile.TemporaryFile() as out:
                        out.write(pipe.read())
                        check_prefix(self, out, PROMPT + RESULT + b"98.599998",
                                     whole_text=False)

    def test_an_inherited_alarm(self):
        # As any filter: the alarm at its default action ends ctof, and an
        # ignored one changes nothing (the number sent after it is answered).
        # Under an emulator on a loaded machine the alarm may come before the
        # first prompt is written: either output is whole.
        cases = [
            (set_up(alarm_soon), -signal.SIGALRM, (b"", text(PROMPT))),
            (set_up(ignore_alarm, alarm_soon), 0, (dialogue(b"98.599998"),)),
            (set_up(ignore_alarm, block_alarm, alarm_soon), 0, (dialogue(b"98.599998"),)),
        ]
        for preexec, status, outs in cases:
            with self.subTest(status=status, out=outs[-1]):
                p = subprocess.Popen(command(), stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, preexec_fn=preexec)
                time.sleep(0.6)
                try:
                    p.stdin.write(b"37\n")
                    p.stdin.close()
                except BrokenPipeError:
                    pass
                got = p.stdout.read()
                p.stdout.close()
                self.assertEqual((ended(self, p, 10), p.stderr.read()), (status, b""))
                self.assertIn(got, outs)
                p.stderr.close()

    def test_a_blocked_alarm_stays_blocked_while_ctof_waits(self):
        # The alarm comes, blocked, while ctof waits on a non-blocking pipe
        # drained slowly: it stays blocked, as ctof found it, and ctof ends
        # at the end of its input.
        count = 20_000
        r, w = os.pipe()
        os.set_blocking(w, False)
        with tempfile.TemporaryFile() as given:
            given.write(b"37\n" * count)
            given.seek(0)
            p = subprocess.Popen(command(), stdin=given, stdout=w, stderr=subprocess.PIPE,
                                 preexec_fn=set_up(block_alarm, alarm_soon))
        os.close(w)
        got = b""
        with os.fdopen(r, "rb", buffering=0) as drain:
            while chunk := drain.read(4096):
                got += chunk
                time.sleep(0.002)
        status = ended(self, p, 30)
        err = p.stderr.read()
        p.stderr.close()
        self.assertEqual((status, err), (0, b""))
        self.assertEqual(got, dialogue(*[b"98.599998"] * count))


@unittest.skipIf(windows(), "a console's interrupt is no signal there")
class InterruptWithAMessageWaiting(unittest.TestCase):
    """A message that waits on a full standard error when the interrupt
    comes is written out in the ending like the output before it, and ctof
    ends by the signal, never by a status of its own."""

    def test_the_messages_of_a_run_interrupted_in_a_message(self):
        # Standard error holds a page and is read only after the interrupt,
        # which comes while ctof waits to write a message: that message is
        # written in the ending, and no prompt after it. (A message whose
        # write ends before the interrupt is acted on is followed by its
        # prompt: prompts are messages + 1 then.)
        with tempfile.TemporaryFile() as given, tempfile.TemporaryFile() as out:
            given.write(b"abc\n" * 100_000)
            given.seek(0)
            r, w = one_page_pipe()
            p = subprocess.Popen(command(), stdin=given, stdout=out, stderr=w,
                                 preexec_fn=default_signals)
            os.close(w)
            with os.fdopen(r, "rb") as pipe:
                wait_until_full(self, r, PAGE - 40)
                time.sleep(0.1)
                p.send_signal(signal.SIGINT)
                time.sleep(0.2)
                err = pipe.read()
            status = ended(self, p, 10)
            out.seek(0)
            prompts = out.read()
        count = prompts.count(text(PROMPT))
        self.assertEqual(prompts, text(PROMPT) * count)
        self.assertEqual(err, b"".join(b'ctof: line %d: not a number: "abc"\n' % line
                                       for line in range(1, count + 1)))
        self.assertEqual(status, -signal.SIGINT)

    def test_both_streams_full_and_read_by_nobody(self):
        # The interrupt comes while ctof writes out the answer before a
        # message, with standard output full; standard error is full too.
        # Neither is read: ctof ends by the signal about a second later,
        # and gives back the flags of both.
        out_r, out_w = one_page_pipe()
        err_r, err_w = one_page_pipe()
        os.write(err_w, b"x" * PAGE)
        kept = [os.dup(out_w), os.dup(err_w)]
        given_r, given_w = os.pipe()
        p = subprocess.Popen(command(), stdin=given_r, stdout=out_w, stderr=err_w,
                             preexec_fn=default_signals)
        for fd in (given_r, out_w, err_w):
            os.close(fd)
        try:
            first = b""
            while len(first) < len(text(PROMPT)):
                first += os.read(out_r, len(text(PROMPT)) - len(first))
            # Another writer, with a file status of its own, fills the pipe.
            other = os.open(f"/proc/self/fd/{out_r}", os.O_WRONLY | os.O_NONBLOCK)
            try:
                while os.write(other, b"y" * PAGE):
                    pass
            except BlockingIOError:
                pass
            os.close(other)
            os.write(given_w, b"37\nabc\n")
            time.sleep(0.3)
            start = time.monotonic()
            p.send_signal(signal.SIGINT)
            status = ended(self, p, 10)
            elapsed = time.monotonic() - start
            self.assertEqual(status, -signal.SIGINT)
            self.assertLess(elapsed, 5)
            self.assertEqual([os.get_blocking(fd) for fd in kept], [True, True])
        finally:
            for fd in kept + [out_r, err_r, given_w]:
                os.close(fd)

    @unittest.skipIf(windows(), "a directory is no standard input there")
    def test_a_failure_told_on_a_full_standard_error(self):
        # The failure's line waits on a full standard error, read at once
        # after the interrupt (the line may then be written before the
        # interrupt is acted on) or later (it is written in the ending).
        for later in (0, 0.2):
            with self.subTest(read_after=later), tempfile.TemporaryFile() as out:
                r, w = one_page_pipe()
                fill = b"x" * PAGE
                os.write(w, fill)
                fd = os.open("/", os.O_RDONLY)
                p = subprocess.Popen(command(), stdin=fd, stdout=out, stderr=w,
                                     preexec_fn=default_signals)
                os.close(fd)
                os.close(w)
                with os.fdopen(r, "rb") as pipe:
                    # The prompt is written out before the read that fails.
                    deadline = time.monotonic() + 30
                    while os.fstat(out.fileno()).st_size == 0:
                        self.assertLess(time.monotonic(), deadline, "ctof never wrote")
                        time.sleep(0.01)
                    time.sleep(0.2)
                    p.send_signal(signal.SIGINT)
                    time.sleep(later)
                    err = pipe.read()
                status = ended(self, p, 10)
                self.assertEqual((status, err),
                                 (-signal.SIGINT, fill + b"ctof: read error: Is a directory\n"))


@unittest.skipIf(windows(), "a console's interrupt is no signal there")
class SlowReaderAfterAnInterrupt(unittest.TestCase):
    """After an interrupt ctof goes on writing out for as long as its reader
    takes anything within each second, whatever the size of its reads, and
    wherever it stops, its output ends on a whole text."""

    def start(self, count, socket_out=False):
        """Starts ctof on count numbers from a pipe left open, writing into a
        pipe of one page (or a socket that holds about two, which tells
        nothing of what its reader took but by the writes it lets in);
        returns (process, the reading end, what it read) once ctof waits to
        write with that pipe or socket full."""
        given_r, given_w = os.pipe()
        if socket_out:
            ours, theirs = socket.socketpair()
            theirs.setsockopt(socket.SOL_SOCKET, socket.SO_SNDBUF, PAGE)
            r, w = os.dup(ours.fileno()), os.dup(theirs.fileno())
            ours.close()
            theirs.close()
        else:
            r, w = one_page_pipe()
        p = subprocess.Popen(command(), stdin=given_r, stdout=w, stderr=subprocess.PIPE,
                             preexec_fn=default_signals)
        os.close(given_r)
        os.close(w)
        self.addCleanup(os.close, given_w)
        # The first prompt, read whole before the numbers go in, leaves the
        # pipe empty: the answers then fill its page whole, and ctof has
        # caught the interrupts.
        first = b""
        while len(first) < len(text(PROMPT)):
            first += os.read(r, len(text(PROMPT)) - len(first))
        os.write(given_w, b"37\n" * count)
        # A page is less than the answers, and than the socket holds: the
        # rest follows at once, and ctof waits.
        wait_until_full(self, r, PAGE)
        time.sleep(0.05)
        return p, r, first

    def test_a_steady_reader_gets_everything(self):
        # 120 answers, 10,961 bytes (200 on the socket, which holds more):
        # the readers take 1.5 to 4.3 s, each with ctof of its own at the
        # same time. A socket tells of its reader only by the writes it lets
        # in, and a piece ctof writes is freed only when read whole: its
        # reader takes a page, the most ctof writes at once, so that each
        # read lets a write in (3000 bytes each half second let none in for
        # a second at times, and ctof gave up on a loaded machine).
        readers = [(False, 3000, 0.5), (False, 512, 0.2), (False, 1024, 0.25), (True, PAGE, 0.3)]
        counts = [200 if socket_out else 120 for socket_out, _, _ in readers]
        runs = [self.start(n, r[0]) for n, r in zip(counts, readers)]
        got = [[first] for _, _, first in runs]

        def read(r, size, pause, into):
            with os.fdopen(r, "rb", buffering=0) as pipe:
                while piece := pipe.read(size):
                    into.append(piece)
                    time.sleep(pause)

        threads = []
        for (p, r, _), (_, size, pause), into in zip(runs, readers, got):
            p.send_signal(signal.SIGINT)
            threads.append(threading.Thread(target=read, args=(r, size, pause, into)))
            threads[-1].start()
        for t in threads:
            t.join()
        for (p, _, _), (socket_out, size, pause), count, into in zip(runs, readers, counts, got):
            with self.subTest(socket=socket_out, size=size, pause=pause):
                status = ended(self, p, 30)
                err = p.stderr.read()
                p.stderr.close()
                self.assertEqual((status, err), (-signal.SIGINT, b""))
                self.assertEqual(b"".join(into), dialogue(*[b"98.599998"] * count))

    def test_a_reader_that_stops_leaves_whole_texts(self):
        # The reader takes a few pieces of 18 KB, then nothing.
        p, r, first = self.start(200)
        p.send_signal(signal.SIGINT)
        with os.fdopen(r, "rb", buffering=0) as pipe, tempfile.TemporaryFile() as out:
            out.write(first)
            for _ in range(20):
                out.write(pipe.read(512))
                time.sleep(0.02)
            status = ended(self, p, 30)
            out.write(pipe.read())
            err = p.stderr.read()
            p.stderr.close()
            self.assertEqual((status, err), (-signal.SIGINT, b""))
            size = check_prefix(self, out, PROMPT + RESULT + b"98.599998")
        self.assertGreater(size, 2 * PAGE)


if __name__ == "__main__":
    unittest.main()

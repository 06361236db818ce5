// SPDX-License-Identifier: MIT
#include "io/platform.hpp"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <ctime>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ctof {

namespace {

// The interrupts: the terminal's interrupt key (SIGINT), the polite request
// to end (SIGTERM) and the terminal going away (SIGHUP). Their default
// action ends the program and loses what its output buffer holds; the
// handler below records the first, and the loop writes out what it has
// produced before that default action ends it after all. No other signal
// is touched: one that ends a filter (SIGALRM from an inherited timer, say)
// ends ctof too, and one that is ignored or blocked stays so.
constexpr int interrupts[] = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t caught = 0;   // the first interrupt's number, 0 while none came
volatile std::sig_atomic_t in_read = 0;  // io_read is running: everything produced is written out
volatile std::sig_atomic_t writing = -1; // the descriptor io_write_some writes to, -1 elsewhere
bool ending = false;                     // io_end_by_interrupt is writing out
sigset_t handled;                        // the interrupts whose handler is installed

// The descriptor ctof made non-blocking, and its file status flags before:
// they are shared with every process that holds the same open file (a
// shell's terminal, a sibling on the pipe), so they are put back before the
// program ends, whichever way it ends by an interrupt.
volatile std::sig_atomic_t lent = -1;
volatile std::sig_atomic_t lent_flags = 0;

// give_back puts back the flags of the descriptor made non-blocking.
// Async-signal-safe.
void give_back() noexcept {
    int fd = lent;
    if (fd >= 0)
        ::fcntl(fd, F_SETFL, static_cast<int>(lent_flags));
    lent = -1;
}

// make_non_blocking sets O_NONBLOCK on fd, giving back the descriptor made
// non-blocking before. The flags are recorded before they change, so that
// a second interrupt at any point puts back the ones fd had. Async-signal-
// safe.
void make_non_blocking(int fd) noexcept {
    if (lent == fd)
        return;
    give_back();
    int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || (flags & O_NONBLOCK) != 0)
        return;
    lent_flags = flags;
    lent = fd;
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

// end_by ends the program by sig's default action: the flags are put back,
// the handlers taken away, sig let through, and raised. Async-signal-safe.
[[noreturn]] void end_by(int sig) noexcept {
    give_back();
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    for (int s : interrupts)
        if (sigismember(&handled, s) == 1)
            sigaction(s, &dfl, nullptr);
    sigset_t only{};
    sigemptyset(&only);
    sigaddset(&only, sig);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(sig);
    _exit(128 + sig); // not reached: the default action of each interrupt ends the program
}

// The handler records the interrupt. Where io_read runs, there is nothing
// left to write out, and the read may already wait: one that comes just
// after io_read looked at caught would leave it waiting for input that may
// never come, so it ends the program at once, as the loop would. Where a
// write is about to begin (caught was looked at just before) to a reader
// that takes nothing, it would wait for ever: the descriptor is made
// non-blocking, so that the write returns at once and the loop sees the
// interrupt. From then on a reader that goes away ends the writing out, not
// the program: SIGPIPE is ignored, which also drops one already pending (a
// write that met the closed pipe just as the interrupt came), and the
// interrupt's action ends it. A second interrupt ends the program at once.
void on_interrupt(int sig) {
    if (caught != 0 || in_read != 0)
        end_by(sig);
    int err = errno;
    caught = sig;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, nullptr);
    if (writing >= 0)
        make_non_blocking(writing);
    errno = err;
}

// A descriptor with O_NONBLOCK set (a parent or a sibling sharing the pipe
// or the terminal may set it) answers EAGAIN when it is not ready. That is no
// failure: wait_ready waits until it is ready, and the call is made again.
bool not_ready(int err) {
    return err == EAGAIN || err == EWOULDBLOCK;
}

// wait_ready waits until fd is ready for events; false, with errno set, if
// poll failed, or with EINTR if an interrupt came before or during the
// wait. A hang-up or an error is ready too: the next call reports it. The
// interrupts are blocked from the check of caught until ppoll lets them in,
// atomically with beginning to wait: one that comes between the two cuts
// the wait short rather than coming unseen.
bool wait_ready(int fd, short events) {
    sigset_t before{};
    sigprocmask(SIG_BLOCK, &handled, &before);
    bool ready = false;
    for (;;) {
        if (caught != 0) {
            errno = EINTR;
            break;
        }
        pollfd p{fd, events, 0};
        if (::ppoll(&p, 1, nullptr, &before) >= 0) {
            ready = true;
            break;
        }
        if (errno != EINTR)
            break;
    }
    int err = errno;
    sigprocmask(SIG_SETMASK, &before, nullptr);
    errno = err;
    return ready;
}

// The writing out at an interrupt waits for its reader on a time limit of
// its own, with no timer or signal: the descriptor is made non-blocking,
// and a write that finds no room waits in poll, a slice at a time, until
// one second has passed with no progress. Progress is a piece written, or,
// on a pipe, fewer bytes unread than at the last look: Linux frees a pipe's
// room a page at a time, so a reader that takes 512 bytes a fifth of a
// second lets no piece in for 1.6 s, yet reads on.
constexpr std::int64_t grace_ms = 1000;
constexpr int slice_ms = 50;
// A piece as large as the platform writes to a pipe whole or not at all.
#ifdef PIPE_BUF
constexpr std::size_t piece_max = PIPE_BUF;
#else
constexpr std::size_t piece_max = io_piece_min;
#endif
static_assert(piece_max >= io_piece_min);

// Milliseconds on the monotonic clock, in 64 bits: a 32-bit long would
// overflow after 24 days since boot.
std::int64_t now_ms() noexcept {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000;
}

struct ending_watch {
    std::int64_t progress_ms = 0; // when the reader last took something
    int fd = -1;                  // the descriptor written to
    bool counts = false;          // fd is a pipe: the bytes unread in it tell of its reader
    int unread = -1;              // the bytes unread at the last look, -1 before the first
};
ending_watch watch;

// reader_took tells whether fewer bytes wait unread in the pipe than at the
// last look. FIONREAD on a pipe's writing end counts them on Linux; where
// it does not answer, only the pieces written count.
bool reader_took(int fd) noexcept {
    int n = 0;
    if (!watch.counts || ::ioctl(fd, FIONREAD, &n) != 0)
        return false;
    bool fell = watch.unread >= 0 && n < watch.unread;
    watch.unread = n;
    return fell;
}

long write_ending(int fd, const void* buf, std::size_t size) noexcept {
    if (watch.fd != fd) {
        make_non_blocking(fd);
        struct stat st {};
        watch.fd = fd;
        watch.counts = ::fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode);
        watch.unread = -1;
    }
    for (;;) {
        ssize_t put = ::write(fd, buf, size);
        if (put >= 0) {
            watch.progress_ms = now_ms();
            return static_cast<long>(put);
        }
        // EINTR: a signal that is not an interrupt (a second one ends the
        // program in its handler).
        if (errno != EINTR && !not_ready(errno))
            return -1;
        std::int64_t now = now_ms();
        if (reader_took(fd))
            watch.progress_ms = now;
        std::int64_t left = watch.progress_ms + grace_ms - now;
        if (left <= 0) {
            errno = ETIMEDOUT;
            return -1;
        }
        pollfd p{fd, POLLOUT, 0};
        ::poll(&p, 1, left < slice_ms ? static_cast<int>(left) : slice_ms);
    }
}

} // namespace

void io_catch_interrupts() noexcept {
    sigemptyset(&handled);
    struct sigaction sa {};
    sa.sa_handler = on_interrupt;
    // No SA_RESTART: a read or write that waits is cut short by the
    // interrupt. While a handler runs, the others wait.
    sigemptyset(&sa.sa_mask);
    for (int s : interrupts)
        sigaddset(&sa.sa_mask, s);
    for (int s : interrupts) {
        // An interrupt ignored when ctof starts (nohup, a background job of
        // a shell without job control) stays ignored.
        struct sigaction was {};
        if (sigaction(s, nullptr, &was) != 0 || was.sa_handler == SIG_IGN)
            continue;
        if (sigaction(s, &sa, nullptr) == 0)
            sigaddset(&handled, s);
    }
}

bool io_interrupted() noexcept {
    return caught != 0;
}

void io_end_by_interrupt(write_out_fn write_out, void* context) noexcept {
    ending = true;
    watch.progress_ms = now_ms();
    write_out(context, piece_max);
    end_by(caught);
}

long io_read(int fd, void* buf, std::size_t size) noexcept {
    in_read = 1;
    long got = -1;
    for (;;) {
        if (caught != 0) {
            errno = EINTR;
            break;
        }
        ssize_t n = ::read(fd, buf, size);
        if (n >= 0) {
            got = static_cast<long>(n);
            break;
        }
        if (errno == EINTR)
            continue;
        if (!not_ready(errno) || !wait_ready(fd, POLLIN))
            break;
    }
    int err = errno;
    in_read = 0;
    errno = err;
    return got;
}

long io_write_some(int fd, const void* buf, std::size_t size) noexcept {
    if (ending)
        return write_ending(fd, buf, size);
    // From here until the write returns, an interrupt makes fd non-blocking
    // (see on_interrupt).
    writing = fd;
    long got = -1;
    for (;;) {
        // Once an interrupt has come, only the ending writes: a write that
        // waits for a reader that takes nothing would hold the loop.
        if (caught != 0) {
            errno = EINTR;
            break;
        }
        ssize_t put = ::write(fd, buf, size);
        if (put >= 0) {
            got = static_cast<long>(put);
            break;
        }
        if (errno == EINTR)
            continue;
        if (!not_ready(errno) || !wait_ready(fd, POLLOUT))
            break;
    }
    int err = errno;
    writing = -1;
    errno = err;
    return got;
}

bool io_is_terminal(int fd) noexcept {
    return ::isatty(fd) == 1;
}

bool io_same_terminal(int a, int b) noexcept {
    struct stat sa {};
    struct stat sb {};
    return ::isatty(a) == 1 && ::isatty(b) == 1 && ::fstat(a, &sa) == 0 && ::fstat(b, &sb) == 0 &&
           sa.st_rdev == sb.st_rdev;
}

} // namespace ctof

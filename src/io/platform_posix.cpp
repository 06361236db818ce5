// SPDX-License-Identifier: MIT
#include "io/platform.hpp"

#include <cerrno>
#include <climits>
#include <csignal>

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ctof {

namespace {

// The interrupts: the terminal's interrupt key (SIGINT), the polite request
// to end (SIGTERM) and the terminal going away (SIGHUP). Their default
// action ends the program and loses what its output buffer holds; the
// handler below records the first, and the loop writes out what it has
// produced before that default action ends it after all.
constexpr int interrupts[] = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t caught = 0;  // the first interrupt's number, 0 while none came
volatile std::sig_atomic_t in_read = 0; // io_read is running: everything produced is written out
bool ending = false;                    // io_end_by_interrupt is writing out
sigset_t handled;                       // the interrupts whose handler is installed

// How long the ending waits for a reader that takes nothing: ctof ends one
// second after the interrupt if it has not come to write out by then, and,
// while it writes out, one second after its reader last took a piece. A
// reader that takes anything at all takes a piece in far less; one that
// stopped reading (a full pipe, a stopped terminal) would otherwise hold
// ctof for ever.
constexpr unsigned grace_seconds = 1;
// While ending, writes are made a pipe's atomic piece at a time, so that a
// reader that takes bytes slowly renews the grace with each piece.
constexpr std::size_t ending_piece = PIPE_BUF;

// end_by ends the program by sig's default action: the handlers are taken
// away, sig is let through, and raised. Async-signal-safe.
[[noreturn]] void end_by(int sig) noexcept {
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
// never come, so it ends the program at once, as the loop would. Elsewhere
// it arms the grace, which ends the program should the loop not come to
// write out in time (a write that had begun to wait for a reader that takes
// nothing just as it came). A second interrupt ends it at once.
void on_interrupt(int sig) {
    if (caught != 0 || in_read != 0)
        end_by(sig);
    caught = sig;
    alarm(grace_seconds);
}

void on_grace_over(int) {
    end_by(caught);
}

// A descriptor with O_NONBLOCK set (a parent or a sibling sharing the pipe
// or the terminal may set it) answers EAGAIN when it is not ready. That is no
// failure: wait_ready waits until it is ready, and the call is made again.
bool not_ready(int err) {
    return err == EAGAIN || err == EWOULDBLOCK;
}

// wait_ready waits until fd is ready for events; false, with errno set, if
// poll failed, or with EINTR if an interrupt came before or during the
// wait (except while ending). A hang-up or an error is ready too: the next
// call reports it. The interrupts are blocked from the check of caught
// until ppoll lets them in, atomically with beginning to wait: one that
// comes between the two cuts the wait short rather than coming unseen.
bool wait_ready(int fd, short events) {
    sigset_t before{};
    sigprocmask(SIG_BLOCK, &handled, &before);
    bool ready = false;
    for (;;) {
        if (caught != 0 && !ending) {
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
    sigaddset(&sa.sa_mask, SIGALRM);
    for (int s : interrupts) {
        // An interrupt ignored when ctof starts (nohup, a background job of
        // a shell without job control) stays ignored.
        struct sigaction was {};
        if (sigaction(s, nullptr, &was) != 0 || was.sa_handler == SIG_IGN)
            continue;
        if (sigaction(s, &sa, nullptr) == 0)
            sigaddset(&handled, s);
    }
    sa.sa_handler = on_grace_over;
    sigaction(SIGALRM, &sa, nullptr);
}

bool io_interrupted() noexcept {
    return caught != 0;
}

void io_end_by_interrupt(void (*write_out)(void* context) noexcept, void* context) noexcept {
    ending = true;
    // A reader that has gone away ends the writing out, not the program:
    // its SIGPIPE waits, blocked, and the interrupt's action ends it.
    sigset_t pipe{};
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    sigprocmask(SIG_BLOCK, &pipe, nullptr);
    alarm(grace_seconds);
    write_out(context);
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
    for (;;) {
        // Once an interrupt has come, only the ending writes: a write that
        // waits for a reader that takes nothing would hold the loop.
        if (caught != 0 && !ending) {
            errno = EINTR;
            return -1;
        }
        std::size_t n = size;
        if (ending) {
            alarm(grace_seconds);
            n = size < ending_piece ? size : ending_piece;
        }
        ssize_t put = ::write(fd, buf, n);
        if (put >= 0)
            return static_cast<long>(put);
        if (errno == EINTR)
            continue;
        if (!not_ready(errno) || !wait_ready(fd, POLLOUT))
            return -1;
    }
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

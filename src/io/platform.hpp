// SPDX-License-Identifier: MIT
#pragma once

#include <cerrno>
#include <cstddef>

namespace ctof {

// The only code that calls the platform: the standard descriptors' own read
// and write (POSIX read/write; _read/_write in text mode on Windows, so that a
// line feed is written, and read, as the platform's line end).

// The interrupts: SIGINT, SIGTERM and SIGHUP on POSIX; the console's Ctrl-C
// and Ctrl-Break on Windows. Each ends the program by its default action,
// as it would without ctof's handler, but only once the loop has written
// out what it produced: the handler records the interrupt, and the loop
// learns of it from io_interrupted and from the reads and writes below,
// which answer EINTR once it has come.
//
// io_catch_interrupts installs the handlers; an interrupt that is ignored
// when ctof starts stays ignored, and every other signal stays as ctof
// found it, its action and whether it is blocked. An interrupt that comes
// while io_read waits ends the program at once: there is nothing left to
// write out then. So does a second interrupt, and, while ctof writes out,
// one second in which its reader took nothing.
void io_catch_interrupts() noexcept;

// io_interrupted tells whether an interrupt has come.
bool io_interrupted() noexcept;

// The function that writes out at an interrupt. It writes with io_write_some
// in pieces of at most piece bytes, each ending where a text ends: on a pipe
// a piece is taken whole or not at all, so that wherever the writing out is
// stopped, what was written ends on a whole text.
using write_out_fn = void (*)(void* context, std::size_t piece) noexcept;

// io_end_by_interrupt, once an interrupt has come, calls write_out(context,
// piece) and then ends the program by the interrupt's default action,
// writing nothing of its own (so a shell shows 130, 143 or 129 for SIGINT,
// SIGTERM or SIGHUP).
[[noreturn]] void io_end_by_interrupt(write_out_fn write_out, void* context) noexcept;

// The longest piece every platform lets write_out have: POSIX's least
// atomic pipe write.
inline constexpr std::size_t io_piece_min = 512;

// io_read reads at most size bytes from fd, retrying calls interrupted by a
// signal and waiting while fd is not ready (non-blocking). Returns the count
// read, 0 at end of input, or -1 with errno set: EINTR if an interrupt has
// come. Once interrupts are caught, call it only with every text produced
// written out (the input's before_wait hook does so): an interrupt that
// comes while it waits ends the program there.
long io_read(int fd, void* buf, std::size_t size) noexcept;

// io_write_some makes one write of at most size bytes to fd, retrying a
// call interrupted by a signal and waiting while fd is not ready. Returns
// the count the platform took, which may be short, and is 0 if it took
// none; or -1 with errno set: EINTR if an interrupt has come, so that a
// write that waits for a reader that takes nothing does not hold the loop
// (io_end_by_interrupt writes out all the same). While writing out at an
// interrupt it waits at most until the reader has taken nothing for a
// second, then answers -1 with ETIMEDOUT.
long io_write_some(int fd, const void* buf, std::size_t size) noexcept;

// The function that writes to a descriptor: io_write_some, or a test's own.
using write_fn = long (*)(int fd, const void* buf, std::size_t size) noexcept;

// write_all writes the size bytes at buf to fd with write, over as many
// writes as it takes. Returns the count written: size, or less with errno
// set when a write failed. A write that takes nothing of a nonzero count is
// such a failure (EIO): the descriptor will not take the rest, and asking
// again would spin for ever.
inline std::size_t write_all(write_fn write, int fd, const void* buf, std::size_t size) noexcept {
    const char* p = static_cast<const char*>(buf);
    std::size_t done = 0;
    while (done < size) {
        long n = write(fd, p + done, size - done);
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return done;
}

// io_write writes all size bytes to fd; false, with errno set, if a write
// failed.
inline bool io_write(int fd, const void* buf, std::size_t size) noexcept {
    return write_all(io_write_some, fd, buf, size) == size;
}

// io_is_terminal tells whether fd is a terminal (on Windows a console: not
// the null device or another character device).
bool io_is_terminal(int fd) noexcept;

// io_same_terminal tells whether fds a and b are both a terminal and the same
// one, so that what is written to either lands on one screen. On POSIX: both
// are terminals and their device numbers (st_rdev) are equal, whatever path
// opened them; the alias /dev/tty has a number of its own and so counts as
// another terminal. On Windows a process has at most one console, so two
// console handles count as the same.
bool io_same_terminal(int a, int b) noexcept;

} // namespace ctof

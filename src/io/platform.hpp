#pragma once

#include <cerrno>
#include <cstddef>

namespace ctof {

// The only code that calls the platform: the standard descriptors' own read
// and write (POSIX read/write; _read/_write in text mode on Windows, so that a
// line feed is written, and read, as the platform's line end).

// io_read reads at most size bytes from fd, retrying calls interrupted by a
// signal and waiting while fd is not ready (non-blocking). Returns the count read, 0 at end of
// input, or -1 with errno set.
long io_read(int fd, void* buf, std::size_t size) noexcept;

// io_write_some makes one write of at most size bytes to fd, retrying a
// call interrupted by a signal and waiting while fd is not ready. Returns
// the count the platform took, which may be short, and is 0 if it took
// none; or -1 with errno set.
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

// io_is_terminal tells whether fd is a terminal (a console on Windows).
bool io_is_terminal(int fd) noexcept;

// io_same_terminal tells whether fds a and b are both a terminal and the same
// one, so that what is written to either lands on one screen. On POSIX: both
// are terminals and their device numbers (st_rdev) are equal, whatever path
// opened them; the alias /dev/tty has a number of its own and so counts as
// another terminal. On Windows a process has at most one console, so two
// console handles count as the same.
bool io_same_terminal(int a, int b) noexcept;

} // namespace ctof

#pragma once

#include <cstddef>

namespace ctof {

// The only code that calls the platform: the standard descriptors' own read
// and write (POSIX read/write; _read/_write in text mode on Windows, so that a
// line feed is written, and read, as the platform's line end).

// io_read reads at most size bytes from fd, retrying calls interrupted by a
// signal and waiting while fd is not ready (non-blocking). Returns the count read, 0 at end of
// input, or -1 with errno set.
long io_read(int fd, void* buf, std::size_t size) noexcept;

// io_write writes all size bytes to fd, looping over short writes and calls
// interrupted by a signal, and waiting while fd is not ready. Returns false, with errno set, if a
// write failed.
bool io_write(int fd, const void* buf, std::size_t size) noexcept;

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

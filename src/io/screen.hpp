// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

#include "io/output.hpp"

namespace ctof {

// The standard descriptors.
inline constexpr int stdin_fd = 0;
inline constexpr int stdout_fd = 1;
inline constexpr int stderr_fd = 2;

// Where standard input, output and error are one terminal, one screen shows
// what is typed (the terminal echoes it), what ctof writes and its messages,
// in the order they came. The byte before the cursor is the last byte of
// whatever reached the screen last: a typed line read (its echo), a write
// out of ctof's output, or a message, which ends its line. A typed line ends
// with its line end, but one ended by the end-of-file key does not, and
// leaves the cursor after the typed text.
//
// read_typed and write_shown are io_read and io_write_some that keep the
// last byte of what they read or wrote as the byte before the cursor: the
// input's read and the output's write.
long read_typed(int fd, void* buf, std::size_t size) noexcept;
long write_shown(int fd, const void* buf, std::size_t size) noexcept;

// message_shown tells that a message, which ends its line, was written.
void message_shown() noexcept;

// inside_a_line tells whether a message must first end the line the cursor
// stands on, so that it starts on a line of its own. That matters only where
// one screen shows it all; there the cursor stands after the last byte that
// out holds, which is written out before the message, or, when out holds
// nothing (or cannot be written out), after the byte before the cursor.
// Anywhere else (redirected input, pipes, separate streams) it is false.
bool inside_a_line(const output& out) noexcept;

} // namespace ctof

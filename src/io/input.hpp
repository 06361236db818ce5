// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

#include "io/platform.hpp"

namespace ctof {

// What a request for more bytes gives: bytes, the end of input, a failed
// read, or a stop that the hook asked for before the wait.
enum class supply : unsigned char { bytes, end, failed, stopped };

// The function that reads from the descriptor: io_read, or a test's own.
using read_fn = long (*)(int fd, void* buf, std::size_t size) noexcept;

// Called before every wait for input; its owner writes out pending output
// there, so that a prompt stands on the screen while the program waits.
// Returns true to go on, false to stop instead of reading; it keeps why
// itself (the output keeps its failed write).
using wait_hook = bool (*)(void* context) noexcept;

// A buffer behind an input descriptor. The bytes held are buf[pos, end); a
// cursor (text/cursor.hpp) consumes them by moving pos. Holds at most sizeof
// buf bytes whatever the input.
struct input {
    int fd;
    std::size_t cap = sizeof buf; // bytes read at most at once; tests set it smaller
    std::size_t pos = 0;
    std::size_t end = 0;
    bool eof = false;   // the descriptor reported end of input
    bool begun = false; // the first bytes were looked at for a byte-order mark
    int err = 0;        // errno of the failed read, 0 while none
    read_fn read = io_read;
    wait_hook before_wait = nullptr; // may be null
    void* hook_context = nullptr;
    unsigned char buf[1 << 16]{};
};

// more reads once more, keeping the bytes held that are not consumed: they
// move to the front of the buffer (pos becomes 0) and the new bytes follow
// them. Before it reads it calls before_wait. Answers bytes when at least one
// new byte is held; end at the end of input; failed when the read failed
// (err tells why); stopped when before_wait said stop. End and a failed read
// stay: later calls answer the same at once. Needs end - pos < sizeof buf.
//
// A UTF-8 byte-order mark (EF BB BF), which editors on Windows put at the
// start of a file, is dropped where the input begins with it, and nowhere
// else: the first call that reads bytes reads on until the bytes held are
// the whole mark or differ from it, or the input ends or fails. Bytes that
// only begin the mark are handed on as they are.
supply more(input& in) noexcept;

} // namespace ctof

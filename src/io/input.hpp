#pragma once

#include <cstddef>

namespace ctof {

struct output;

// A buffer behind an input descriptor. The bytes held are buf[pos, end).
// Only more() waits for input, and before it waits it writes out the tied
// output, so that whatever was written (a prompt) stands on the screen while
// the program waits. Holds at most cap bytes whatever the input.
struct input {
    int fd;
    output* tied = nullptr;       // written out before every read; may be null
    std::size_t cap = sizeof buf; // bytes read at most at once; tests set it smaller
    std::size_t pos = 0;
    std::size_t end = 0;
    bool eof = false; // the descriptor reported end of input
    int err = 0;      // errno of a failed read
    unsigned char buf[1 << 16]{};
};

// more is called when every byte held has been consumed (pos == end). It
// writes out the tied output, then reads once. Returns true with new bytes
// held from buf[0]; false at end of input, on a failed read (eof or err tells
// which, and stays set: later calls return false at once), or when the tied
// output could not be written out (its err tells; nothing is read then).
bool more(input& in) noexcept;

} // namespace ctof

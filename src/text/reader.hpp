#pragma once

#include <cstddef>
#include <cstdint>

#include "io/input.hpp"

namespace ctof {

// What one reading found after skipping white space.
enum class outcome {
    number,       // a number of the grammar; value is its nearest float
    out_of_range, // a number of the grammar whose nearest float is infinite
    not_a_number, // a word that cannot begin a number; it has been skipped
    end,          // end of input, or a failed read or write (see input and output)
};

// The first bytes of the text that a reading took: the number's text, or the
// rejected word, raw, for a message to show.
struct shown_text {
    char bytes[40];
    std::uint8_t size; // bytes used
    bool longer;       // the text went on past these bytes
};

struct reading {
    outcome kind;
    float value;        // with outcome::number; the signed infinity with out_of_range
    std::uint64_t line; // the input line where the text starts, from 1
    shown_text text;    // with number, out_of_range and not_a_number
};

struct reader {
    input* in;
    std::uint64_t line = 1; // line of the next byte: 1 + line feeds consumed
    // An exponent marker and its sign ("e", "e+") that turned out not to
    // begin an exponent after the buffer was refilled: they come before the
    // bytes held in the input. pending[0] is always e or E.
    unsigned char pending[2] = {0, 0};
    std::uint8_t npending = 0;
};

// read_number skips white space (space, tab, line feed, carriage return,
// vertical tab, form feed), then takes the longest prefix of the form
//     [+-] digits-with-at-most-one-point (one digit at least) [(e|E) [+-] digits]
// and converts it to the nearest float, ties to even, correctly rounded
// whatever the number of digits, in any locale. The bytes after that prefix
// stay for the next reading. When the bytes after the white space cannot
// begin such a number, the word up to the next white space is skipped and
// reported. Holds a bounded amount of memory whatever the input, and asks
// the input for more bytes only when it holds none that it has not consumed.
// Does not allocate, does not throw.
reading read_number(reader& rd) noexcept;

} // namespace ctof

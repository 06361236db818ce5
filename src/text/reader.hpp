#pragma once

#include <cstddef>
#include <cstdint>

#include "io/input.hpp"
#include "text/decimal.hpp"

namespace ctof {

// What one reading found after skipping white space.
enum class outcome : std::uint8_t {
    number,       // a number of the grammar; value is its nearest float
    out_of_range, // a number of the grammar whose nearest float is infinite
    not_a_number, // a word that cannot begin a number; it has been skipped
    end,          // the end of input
    failed,       // the input failed (err); the text read so far counts for nothing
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
    bool hook_failed;   // with failed: the input's before_wait hook failed, not a read
    float value;        // with number; the signed infinity with out_of_range
    std::uint64_t line; // the input line where the text starts, from 1
    shown_text text;    // with number, out_of_range and not_a_number
    int err;            // with failed: the errno
};

struct reader {
    input* in;
    std::uint64_t line = 1; // line of the next byte: 1 + line feeds consumed
    decimal dec{};          // the digits of a number too long for one word
};

// read_number skips white space (space, tab, line feed, carriage return,
// vertical tab, form feed), then takes the longest prefix of the form
//     [+-] digits-with-at-most-one-point (one digit at least) [(e|E) [+-] digits]
// and converts it to the nearest float, ties to even, correctly rounded
// whatever the number of digits, in any locale. The bytes after that prefix,
// an exponent marker and sign that begin no exponent among them, stay in the
// input for the next reading. When the bytes after the white space cannot
// begin such a number, the word up to the next white space is skipped and
// reported.
//
// A number or word is taken only once its end is seen: a byte that cannot
// continue it, or the end of input. When the input fails first, the reading
// is failed and its text counts for nothing (it may have been consumed).
// So after "12345" has arrived, the number waits for its next byte: "123456"
// or "12345e2" would be other numbers.
//
// Holds a bounded amount of memory whatever the input (the input's buffer
// and this reader), asks the input for more bytes only when the bytes held
// do not decide the reading, does not allocate, does not throw.
reading read_number(reader& rd) noexcept;

} // namespace ctof

// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>

#include "io/input.hpp"
#include "text/cursor.hpp"
#include "text/decimal.hpp"
#include "text/shown_text.hpp"

namespace ctof {

// What one reading found after skipping white space.
enum class outcome : std::uint8_t {
    number,       // a number of the grammar; value is its nearest float
    not_a_number, // a word that cannot begin a number; it has been skipped
    end,          // the end of input
    failed,       // the read failed (the input's err tells why)
    stopped,      // the input's hook said stop
};

// A reading's value, with number, the nearest float (infinite beyond the
// floats), stands apart, in an array of floats: the one that main converts,
// which it need not gather from the readings.
struct reading {
    outcome kind;
    std::uint64_t line; // the input line where the text starts, from 1
    // With number and not_a_number, the text that the reading took, until
    // the next read_block: from text to end where it stands whole; a text
    // that spans a refill has its first shown_max bytes (or fewer, all of
    // it) in the reader's kept, and end one past them, or two past when the
    // text goes on, which tells show so. The end is stored as the cursor
    // holds it, where a size is a subtraction more.
    const char* text;
    const char* end;
};

// show returns the first bytes of a reading's text, as a message shows them.
shown_text show(const reading& r) noexcept;

// The readings of one block at most: enough for the processor to work on
// several numbers at once, and for the cost of a block (its first token,
// read the general way, and the work main does once a block) to be shared
// among many.
inline constexpr int block_max = 128;

struct reader {
    input* in;
    std::uint64_t line = 1; // line of the next byte: 1 + line feeds consumed
    decimal dec{};          // the digits of a number too long for one word
    // The first bytes of a text that spans a refill, and one byte more that
    // is never written: its end stands there for a text that goes on.
    char kept[shown_max + 1]{};
};

// read_block reads the tokens that the bytes held complete, into out, each
// number's value into values at the same place (0 for other readings), and
// returns how many readings it made: at least one, at most block_max. A
// reading skips white space (space, tab, line feed, carriage return,
// vertical tab, form feed), then takes the longest prefix of the form
//     [+-] digits-with-at-most-one-point (one digit at least) [(e|E) [+-] digits]
// and converts it to the nearest float, ties to even, correctly rounded
// whatever the number of digits, in any locale. The bytes after that prefix,
// an exponent marker and sign that begin no exponent among them, stay in the
// input for the next reading (but for a line feed right after a number,
// which may be taken with it: white space that the next reading would skip,
// counted in line all the same). When the bytes after the white space cannot
// begin such a number, the word up to the next white space is skipped and
// reported.
//
// A number or word is taken only once its end is seen: a byte that cannot
// continue it, or the end of input. So after "12345" has arrived, the number
// waits for its next byte: "123456" or "12345e2" would be other numbers.
//
// Only the first reading of a block asks the input for more bytes, as often
// as it needs; a later token that the bytes held do not finish is left for
// the next block, so the block holds what the bytes held decide. A reading
// other than a number ends its block. When the input fails, or its hook says
// stop, the reading is failed or stopped and the text read of it so far
// counts for nothing.
//
// Holds a bounded amount of memory whatever the input (the input's buffer
// and this reader), does not allocate, does not throw.
int read_block(reader& rd, reading (&out)[block_max], float (&values)[block_max]) noexcept;

} // namespace ctof

#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "text/reader.hpp"

namespace ctof {

// The longest line rejection_message writes: the words around it, a line
// number of 20 digits, and 40 shown bytes of 4 characters each.
inline constexpr std::size_t message_max = 256;

// rejection_message writes, into out, the line that tells why a text of the
// input was not converted:
//     ctof: line 3: not a number: "abc"
// The text is shown as it was read, up to its first 40 bytes, then "..." if
// it went on; a byte that is not printable ASCII is shown as \xHH, so that
// no raw control byte reaches a terminal. out must have room for
// message_max bytes. Returns the end of the line, its line feed included.
char* rejection_message(char* out, std::uint64_t line, std::string_view why,
                        const shown_text& text) noexcept;

} // namespace ctof

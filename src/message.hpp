// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

#include "text/shown_text.hpp"

namespace ctof {

// The reasons a text is rejected, as the message words them.
inline constexpr std::string_view why_not_a_number = "not a number";
inline constexpr std::string_view why_out_of_range = "out of range";
inline constexpr std::size_t why_max = std::max(why_not_a_number.size(), why_out_of_range.size());

// The fixed words of the message, around the line number, the reason and the
// shown text.
inline constexpr std::string_view message_head = "ctof: line ";
inline constexpr std::string_view message_after_line = ": ";
inline constexpr std::string_view message_after_why = ": \"";
inline constexpr std::string_view message_cut = "...";
inline constexpr std::string_view message_tail = "\"\n";

// The longest line number: every std::uint64_t has at most 20 digits.
inline constexpr std::size_t line_digits_max = std::numeric_limits<std::uint64_t>::digits10 + 1;
static_assert(line_digits_max == 20);

// A shown byte takes at most 4 characters: \xHH; \\ and \" take 2, a byte
// shown as it is 1.
inline constexpr std::size_t shown_byte_max = 4;
inline constexpr std::size_t shown_bytes_max = sizeof shown_text::bytes;
static_assert(shown_bytes_max == 40);

// The longest line rejection_message writes.
inline constexpr std::size_t message_max =
    message_head.size() + line_digits_max + message_after_line.size() + why_max +
    message_after_why.size() + shown_bytes_max * shown_byte_max + message_cut.size() +
    message_tail.size();
static_assert(message_max == 11 + 20 + 2 + 12 + 3 + 40 * 4 + 3 + 2);

// rejection_message writes, into out, the line that tells why a text of the
// input was not converted:
//     ctof: line 3: not a number: "abc"
// The text is shown as it was read, up to its first 40 bytes, then "..." if
// it went on. It is shown so that it reads back as the same bytes (as a C
// string literal, a Python bytes literal or a shell's $'...') and no raw
// control byte reaches a terminal: a byte that is not printable ASCII is
// shown as \xHH, and so is a hex digit right after such an escape and a ?
// right after a ?; a backslash is shown as \\ and a double quote as \".
// why is one of the reasons above (at most why_max bytes); out must have
// room for message_max bytes. Returns the end of the line, its line feed
// included.
char* rejection_message(char* out, std::uint64_t line, std::string_view why,
                        const shown_text& text) noexcept;

// What failed, as the failure's line words it.
inline constexpr std::string_view failed_read = "read error";
inline constexpr std::string_view failed_write = "write error";

// The fixed words of the failure's line, and the most of the platform's
// words for the reason that it keeps.
inline constexpr std::string_view failure_head = "ctof: ";
inline constexpr std::string_view failure_after_what = ": ";
inline constexpr std::size_t failure_reason_max = 80;

// The longest line failure_message writes.
inline constexpr std::size_t failure_max = failure_head.size() +
                                           std::max(failed_read.size(), failed_write.size()) +
                                           failure_after_what.size() + failure_reason_max + 1;

// failure_message writes, into out, the line that tells why a read or a
// write failed, what being failed_read or failed_write and err the errno:
//     ctof: read error: Is a directory
// The platform's words for err are cut at failure_reason_max bytes. out must
// have room for failure_max bytes. Returns the end of the line, its line
// feed included.
char* failure_message(char* out, std::string_view what, int err) noexcept;

} // namespace ctof

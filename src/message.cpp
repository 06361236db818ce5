// SPDX-License-Identifier: MIT
#include "message.hpp"

#include <charconv>
#include <cstring>

namespace ctof {

namespace {

char* append(char* out, std::string_view s) noexcept {
    std::memcpy(out, s.data(), s.size());
    return out + s.size();
}

// Printable ASCII is the blank and the 94 graphic characters.
bool printable(unsigned char c) noexcept {
    return c >= 0x20 && c <= 0x7E;
}

bool hex_digit(unsigned char c) noexcept {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// The shown text reads back as the bytes it shows by C's rules, which are
// the strictest of the usual readers: a C compiler takes every hex digit
// after \x into the escape, so a hex digit right after an \xHH escape is
// escaped too ("\x1B\x41", not "\x1BA"); and C before C23 reads ??/, ??=
// and the other trigraphs as one character, so a ? right after a shown ? is
// escaped. Python and a shell's $'...' take at most two hex digits and no
// trigraphs, and read the same text back as the same bytes.
char* append_escaped(char* out, const shown_text& text) noexcept {
    constexpr char hex[] = "0123456789ABCDEF";
    bool after_hex = false;      // the last thing shown was an \xHH escape
    bool after_question = false; // the last thing shown was a ? as it is
    for (std::size_t i = 0; i < text.size; ++i) {
        auto c = static_cast<unsigned char>(text.bytes[i]);
        bool raw = printable(c) && !(after_hex && hex_digit(c)) && !(after_question && c == '?');
        after_hex = false;
        after_question = false;
        if (c == '\\' || c == '"') {
            *out++ = '\\';
            *out++ = static_cast<char>(c);
        } else if (raw) {
            *out++ = static_cast<char>(c);
            after_question = c == '?';
        } else {
            *out++ = '\\';
            *out++ = 'x';
            *out++ = hex[c >> 4];
            *out++ = hex[c & 0xF];
            after_hex = true;
        }
    }
    return out;
}

} // namespace

char* rejection_message(char* out, std::uint64_t line, std::string_view why,
                        const shown_text& text) noexcept {
    out = append(out, message_head);
    out = std::to_chars(out, out + line_digits_max, line).ptr;
    out = append(out, message_after_line);
    out = append(out, why);
    out = append(out, message_after_why);
    out = append_escaped(out, text);
    if (text.longer)
        out = append(out, message_cut);
    return append(out, message_tail);
}

char* failure_message(char* out, std::string_view what, int err) noexcept {
    std::string_view why = std::strerror(err);
    if (why.size() > failure_reason_max)
        why = why.substr(0, failure_reason_max);
    out = append(out, failure_head);
    out = append(out, what);
    out = append(out, failure_after_what);
    out = append(out, why);
    *out++ = '\n';
    return out;
}

} // namespace ctof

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

char* append_escaped(char* out, const shown_text& text) noexcept {
    constexpr char hex[] = "0123456789ABCDEF";
    for (std::size_t i = 0; i < text.size; ++i) {
        auto c = static_cast<unsigned char>(text.bytes[i]);
        if (c == '\\' || c == '"') {
            *out++ = '\\';
            *out++ = static_cast<char>(c);
        } else if (printable(c)) {
            *out++ = static_cast<char>(c);
        } else {
            *out++ = '\\';
            *out++ = 'x';
            *out++ = hex[c >> 4];
            *out++ = hex[c & 0xF];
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

} // namespace ctof

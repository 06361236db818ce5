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
        if (printable(c)) {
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
    out = append(out, "ctof: line ");
    out = std::to_chars(out, out + 20, line).ptr;
    out = append(out, ": ");
    out = append(out, why);
    out = append(out, ": \"");
    out = append_escaped(out, text);
    if (text.longer)
        out = append(out, "...");
    return append(out, "\"\n");
}

} // namespace ctof

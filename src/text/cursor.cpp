// SPDX-License-Identifier: MIT
#include "text/cursor.hpp"

namespace ctof {

std::uint64_t keep(char* kept, std::uint64_t kept_size, const unsigned char* from,
                   const unsigned char* to) noexcept {
    auto n = static_cast<std::uint64_t>(to - from);
    if (kept_size < shown_max) {
        std::uint64_t room = shown_max - kept_size;
        std::memcpy(kept + kept_size, from, n < room ? n : room);
    }
    return kept_size + n;
}

cursor refill(cursor c) noexcept {
    if (c.why != halt::none)
        return c;
    if (!c.may_refill) {
        c.why = halt::unheld;
        return c;
    }
    input& in = *c.in;
    // Consumed: the bytes before the mark, or before the next byte. The text
    // at hand loses its bytes before that point, so they are kept.
    const unsigned char* from = c.mark != nullptr ? c.mark : c.p;
    if (c.text != nullptr)
        c.kept_size = keep(c.kept, c.kept_size, c.text, from);
    auto ahead = c.p - from;
    in.pos = static_cast<std::size_t>(from - in.buf);
    supply s = more(in);
    from = in.buf + in.pos;
    if (c.mark != nullptr)
        c.mark = from;
    if (c.text != nullptr)
        c.text = from;
    c.p = from + ahead;
    c.e = in.buf + in.end;
    switch (s) {
    case supply::bytes:
        break;
    case supply::end:
        c.why = halt::end;
        break;
    case supply::failed:
        c.why = halt::failed;
        break;
    case supply::stopped:
        c.why = halt::stopped;
        break;
    }
    return c;
}

} // namespace ctof

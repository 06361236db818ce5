#include "text/cursor.hpp"

namespace ctof {

namespace {

// keep appends the bytes [from, to) of the text at hand to what is kept of
// it: its first shown_max bytes, and its size.
void keep(cursor& c, const unsigned char* from, const unsigned char* to) noexcept {
    auto n = static_cast<std::uint64_t>(to - from);
    if (c.kept_size < shown_max) {
        std::uint64_t room = shown_max - c.kept_size;
        std::memcpy(c.kept + c.kept_size, from, n < room ? n : room);
    }
    c.kept_size += n;
}

} // namespace

void end_kept_text(cursor& c) noexcept {
    keep(c, c.text, c.p);
}

int refill(cursor& c) noexcept {
    if (c.why != halt::none)
        return -1;
    if (!c.may_refill) {
        c.why = halt::unheld;
        return -1;
    }
    input& in = *c.in;
    // Consumed: the bytes before the mark, or before the next byte. The text
    // at hand loses its bytes before that point, so they are kept.
    const unsigned char* from = c.mark != nullptr ? c.mark : c.p;
    if (c.text != nullptr)
        keep(c, c.text, from);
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
        return *c.p;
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
    return -1;
}

} // namespace ctof

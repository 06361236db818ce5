// SPDX-License-Identifier: MIT
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "io/input.hpp"
#include "text/shown_text.hpp"

namespace ctof {

// A cursor over an input's bytes: the only code that moves through them.
// The scanner asks it for the next byte (peek, then skip to take it), for
// eight bytes at once where eight are held, and for a mark to return to;
// where the bytes held run out, refill asks the input for more, out of line.
// The refill keeps what may still be needed: the bytes from the mark on (or
// from the next byte), and the first bytes of the text at hand, copied to
// kept, since that text's start is about to be overwritten.

// Why a cursor has no next byte.
enum class halt : std::uint8_t {
    none,    // bytes are held, or more may be asked for
    end,     // the end of input
    unheld,  // the bytes held ran out where the cursor may not refill
    failed,  // the read failed: the input's err tells why
    stopped, // the input's hook said stop before a wait
};

struct cursor {
    const unsigned char* p;              // the next byte
    const unsigned char* e;              // the end of the bytes held
    const unsigned char* mark = nullptr; // a byte to return to, at most two before p
    const unsigned char* text = nullptr; // where the text at hand goes on, or nullptr
    input* in;
    char* kept;                  // shown_max + 1 bytes: a text's first bytes across a refill
    std::uint64_t kept_size = 0; // bytes of the text at hand before text; kept holds the first
    bool may_refill = true;
    halt why = halt::none;
};

// open returns a cursor at the input's next byte; kept is shown_max + 1
// bytes for the start of a text that spans a refill.
inline cursor open(input& in, char* kept) noexcept {
    return cursor{in.buf + in.pos, in.buf + in.end, nullptr, nullptr, &in, kept};
}

// close hands the input back its position: the bytes before the next one
// are consumed.
inline void close(cursor& c) noexcept {
    c.in->pos = static_cast<std::size_t>(c.p - c.in->buf);
}

// refill is peek's way where no byte is held: the bytes held run out. When
// the cursor may refill, it asks the input for more; else, or when none
// comes, it records why in why, and then answers at once on every later
// call. It takes and gives back the cursor by value, out of line, so that no
// address of the caller's cursor is taken and its positions stay in
// registers while bytes are held.
[[gnu::noinline]] cursor refill(cursor c) noexcept;

// peek returns the next byte, without taking it; -1 when there is none.
inline int peek(cursor& c) noexcept {
    if (c.p != c.e) [[likely]]
        return *c.p;
    if (!c.may_refill) {
        if (c.why == halt::none)
            c.why = halt::unheld;
        return -1;
    }
    c = refill(c);
    return c.why == halt::none ? *c.p : -1;
}

// peek_held returns the next byte, which the caller knows to be held.
inline int peek_held(const cursor& c) noexcept {
    return *c.p;
}

// skip takes the byte that peek returned; skip_if takes it when take is
// true.
inline void skip(cursor& c) noexcept {
    ++c.p;
}
inline void skip_if(cursor& c, bool take) noexcept {
    c.p += take;
}

// held8 tells whether eight bytes are held from the next one; load8 returns
// them, the first in the low byte on any byte order, and take8 takes n of
// them. held8 compares addresses as integers, where p + 8 may lie past the
// buffer (a pointer sum there would be undefined), one instruction fewer
// than the difference e - p.
inline bool held8(const cursor& c) noexcept {
    return reinterpret_cast<std::uintptr_t>(c.p) + 8 <= reinterpret_cast<std::uintptr_t>(c.e);
}
inline std::uint64_t load8(const cursor& c) noexcept {
    std::uint64_t v = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&v, c.p, sizeof v);
    } else {
        for (int i = 0; i < 8; ++i)
            v |= std::uint64_t{c.p[i]} << (8 * i);
    }
    return v;
}
inline void take8(cursor& c, unsigned n) noexcept {
    c.p += n;
}

// set_mark marks the next byte; to_mark returns to it, and drop_mark forgets
// it. At most two bytes may be taken while a mark stands.
inline void set_mark(cursor& c) noexcept {
    c.mark = c.p;
}
inline void to_mark(cursor& c) noexcept {
    c.p = c.mark;
    c.mark = nullptr;
}
inline void drop_mark(cursor& c) noexcept {
    c.mark = nullptr;
}

// begin_text starts a text at the next byte; end_text ends it before the
// next byte and gives where its first bytes are, first to last: in the
// input's buffer while it spans no refill (nothing is copied), else in kept,
// which holds its first shown_max bytes, and last is one past them, or two
// past when the text is longer (kept has shown_max + 1 bytes).
inline void begin_text(cursor& c) noexcept {
    c.text = c.p;
    c.kept_size = 0;
}
// keep appends the bytes [from, to) of a text to what kept holds of it, its
// first shown_max bytes, and returns the text's size so far; kept_size is
// its size before them.
std::uint64_t keep(char* kept, std::uint64_t kept_size, const unsigned char* from,
                   const unsigned char* to) noexcept;
inline void end_text(cursor& c, const char*& first, const char*& last) noexcept {
    if (c.kept_size == 0) [[likely]] {
        first = reinterpret_cast<const char*>(c.text);
        last = reinterpret_cast<const char*>(c.p);
    } else {
        c.kept_size = keep(c.kept, c.kept_size, c.text, c.p);
        first = c.kept;
        last = c.kept + (c.kept_size > shown_max ? shown_max + 1 : c.kept_size);
    }
    c.text = nullptr;
}

// to_text_start returns to the text's first byte, for a text that spans no
// refill, and forgets the text.
inline void to_text_start(cursor& c) noexcept {
    c.p = c.text;
    c.text = nullptr;
}

} // namespace ctof

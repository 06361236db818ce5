#include "reader.hpp"

#include <cstring>

#include "decimal.hpp"
#include "short_to_float.hpp"

// A reading in phases: skip white space; try the short path on the bytes
// held; otherwise take the token byte by byte across refills, through the
// bounded decimal accumulator, and convert it once at the end.

namespace {

constexpr std::size_t shown_max = sizeof(shown_text{}.bytes);

bool is_space(unsigned c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
bool is_digit(unsigned c) {
    return c - '0' < 10u;
}
bool is_sign(unsigned c) {
    return c == '+' || c == '-';
}
bool is_marker(unsigned c) {
    return c == 'e' || c == 'E';
}

// peek returns the next byte, pending ones first, or -1 at the end of input.
// It refills the buffer only when every byte held has been consumed.
int peek(reader& rd) {
    if (rd.npending > 0)
        return rd.pending[0];
    input& in = *rd.in;
    if (in.pos == in.end && !more(in))
        return -1;
    return in.buf[in.pos];
}

// take consumes the byte that peek returned.
void take(reader& rd) {
    if (rd.npending > 0) {
        rd.pending[0] = rd.pending[1];
        --rd.npending;
    } else {
        ++rd.in->pos;
    }
}

void keep(shown_text& t, unsigned c) {
    if (t.size < shown_max)
        t.bytes[t.size++] = static_cast<char>(c);
    else
        t.longer = true;
}

// skip_space consumes white space, counting line feeds; false at the end of
// input. Pending bytes are never white space.
bool skip_space(reader& rd) {
    if (rd.npending > 0)
        return true;
    input& in = *rd.in;
    for (;;) {
        while (in.pos < in.end) {
            unsigned char c = in.buf[in.pos];
            if (!is_space(c))
                return true;
            rd.line += c == '\n';
            ++in.pos;
        }
        if (!more(in))
            return false;
    }
}

// read_short reads a number of at most 19 digits and an exponent of at most
// 4 digits whose text, and the byte after it, lie in the buffer, when
// short_to_float can convert it; it consumes nothing and returns false
// otherwise, leaving the token to read_token. Needs a held byte at in.pos.
bool read_short(reader& rd, reading& r) {
    input& in = *rd.in;
    const unsigned char* s = in.buf + in.pos;
    const unsigned char* e = in.buf + in.end;
    const unsigned char* p = s;
    bool negative = *p == '-';
    if (is_sign(*p) && ++p == e)
        return false;
    std::uint64_t w = 0;
    const unsigned char* d = p;
    while (is_digit(*p)) {
        w = w * 10 + static_cast<unsigned>(*p - '0');
        if (++p == e)
            return false;
    }
    std::ptrdiff_t digits = p - d;
    int e10 = 0;
    if (*p == '.') {
        if (++p == e)
            return false;
        const unsigned char* f = p;
        while (is_digit(*p)) {
            w = w * 10 + static_cast<unsigned>(*p - '0');
            if (++p == e)
                return false;
        }
        e10 = -static_cast<int>(p - f);
        digits += p - f;
    }
    // 19 digits keep w below 10^19 < 2^64.
    if (digits == 0 || digits > 19)
        return false;
    if (is_marker(*p)) {
        const unsigned char* q = p + 1;
        if (q == e)
            return false;
        bool eneg = *q == '-';
        if (is_sign(*q) && ++q == e)
            return false;
        if (is_digit(*q)) {
            const unsigned char* x0 = q;
            int x = 0;
            while (is_digit(*q)) {
                if (q - x0 == 4)
                    return false;
                x = x * 10 + (*q - '0');
                if (++q == e)
                    return false;
            }
            e10 += eneg ? -x : x;
            p = q;
        }
    }
    if (w > short_w_max || e10 < -short_e10_max || e10 > short_e10_max)
        return false;
    if (!short_to_float(w, e10, negative, r.value))
        return false;
    r.kind = outcome::number;
    std::size_t size = static_cast<std::size_t>(p - s);
    // The text has at most 1 + 19 + 1 + 2 + 4 = 27 bytes; one fixed-size copy
    // where the buffer allows it.
    if (in.pos + shown_max <= sizeof in.buf)
        std::memcpy(r.text.bytes, s, shown_max);
    else
        std::memcpy(r.text.bytes, s, size);
    r.text.size = static_cast<std::uint8_t>(size);
    in.pos += size;
    return true;
}

// read_word consumes the rest of a word that cannot begin a number, up to the
// next white space or the end of input.
void read_word(reader& rd, reading& r) {
    r.kind = outcome::not_a_number;
    for (int c = peek(rd); c >= 0 && !is_space(static_cast<unsigned>(c)); c = peek(rd)) {
        keep(r.text, static_cast<unsigned>(c));
        take(rd);
    }
}

// read_exponent reads an exponent after the marker: its sign and digits,
// saturating, into dec. When no digit follows, the marker (and sign) become
// pending for the next reading, and the number ends before them.
void read_exponent(reader& rd, reading& r, decimal& dec, unsigned marker) {
    unsigned char held[2] = {static_cast<unsigned char>(marker), 0};
    std::uint8_t nheld = 1;
    take(rd);
    int c = peek(rd);
    if (c >= 0 && is_sign(static_cast<unsigned>(c))) {
        held[nheld++] = static_cast<unsigned char>(c);
        take(rd);
        c = peek(rd);
    }
    if (c < 0 || !is_digit(static_cast<unsigned>(c))) {
        // Pending was empty: a number never starts with pending bytes.
        rd.pending[0] = held[0];
        rd.pending[1] = held[1];
        rd.npending = nheld;
        return;
    }
    for (std::uint8_t i = 0; i < nheld; ++i)
        keep(r.text, held[i]);
    std::int64_t x = 0;
    for (; c >= 0 && is_digit(static_cast<unsigned>(c)); c = peek(rd)) {
        keep(r.text, static_cast<unsigned>(c));
        take(rd);
        if (x < decimal_exp_max)
            x = x * 10 + (c - '0');
    }
    if (x > decimal_exp_max)
        x = decimal_exp_max;
    add_exponent(dec, held[1] == '-' ? -x : x);
}

// read_token reads the token at the next byte, which is held or pending:
// a number of the grammar, or a word.
void read_token(reader& rd, reading& r) {
    int c = peek(rd);
    bool negative = c == '-';
    if (is_sign(static_cast<unsigned>(c))) {
        keep(r.text, static_cast<unsigned>(c));
        take(rd);
        c = peek(rd);
    }
    bool after_point = false;
    if (c == '.') {
        after_point = true;
        keep(r.text, '.');
        take(rd);
        c = peek(rd);
    }
    if (c < 0 || !is_digit(static_cast<unsigned>(c))) {
        read_word(rd, r);
        return;
    }
    decimal dec;
    for (;; c = peek(rd)) {
        if (c >= 0 && is_digit(static_cast<unsigned>(c)))
            add_digit(dec, static_cast<unsigned>(c - '0'), after_point);
        else if (c == '.' && !after_point)
            after_point = true;
        else
            break;
        keep(r.text, static_cast<unsigned>(c));
        take(rd);
    }
    if (c >= 0 && is_marker(static_cast<unsigned>(c)))
        read_exponent(rd, r, dec, static_cast<unsigned>(c));
    r.kind = decimal_to_float(dec, negative, r.value) ? outcome::number : outcome::out_of_range;
}

} // namespace

reading read_number(reader& rd) noexcept {
    reading r;
    r.value = 0;
    r.text.size = 0;
    r.text.longer = false;
    if (!skip_space(rd)) {
        r.kind = outcome::end;
        r.line = rd.line;
        return r;
    }
    r.line = rd.line;
    if (rd.npending == 0 && read_short(rd, r))
        return r;
    read_token(rd, r);
    return r;
}

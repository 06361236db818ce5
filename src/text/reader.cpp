#include "text/reader.hpp"

#include <cstring>

#include "text/decimal.hpp"
#include "text/short_to_float.hpp"

namespace ctof {

// One pass over the bytes held, in the order of the grammar: white space, a
// sign, digits with a point, an exponent. Where the scan meets the end of the
// bytes held, it asks the input for more and goes on where it was; a number
// whose bytes are all held never does. The digits go into one 64-bit word
// while there are at most 19 of them, and past that into the reader's
// bounded decimal accumulator. An exponent marker is decided by looking at
// most two bytes past it (a sign, a digit) without consuming them: when it
// begins no exponent, the number ends before it and it stays in the input.

namespace {

using byte = unsigned char;

constexpr std::size_t shown_max = sizeof(shown_text{}.bytes);

// Digits that fit in the word: 10^19 - 1 < 2^64.
constexpr int word_digits = 19;

bool is_space(unsigned c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
bool is_sign(unsigned c) {
    return c == '+' || c == '-';
}
bool is_marker(unsigned c) {
    return (c | 0x20) == 'e';
}

// keep appends the bytes [from, to) of the text to what is shown of it.
// limit is the end of the buffer they lie in: the first piece of a text is
// copied in one fixed-size move where the buffer allows it.
void keep(shown_text& t, const byte* from, const byte* to, const byte* limit) {
    auto n = static_cast<std::size_t>(to - from);
    if (t.size == 0 && limit - from >= static_cast<std::ptrdiff_t>(shown_max)) {
        std::memcpy(t.bytes, from, shown_max);
        t.size = static_cast<std::uint8_t>(n < shown_max ? n : shown_max);
        t.longer = n > shown_max;
        return;
    }
    std::size_t room = shown_max - t.size;
    if (n > room) {
        t.longer = true;
        n = room;
    }
    std::memcpy(t.bytes + t.size, from, n);
    t.size = static_cast<std::uint8_t>(t.size + n);
}

// spill moves the nd digits held in w, the last frac of them after the
// point, into the decimal accumulator, which takes the number's further
// digits.
void spill(decimal& dec, std::uint64_t w, int nd, int frac) {
    dec.count = 0;
    dec.sticky = false;
    dec.point = 0;
    std::uint8_t d[word_digits];
    for (int i = nd - 1; i >= 0; --i) {
        d[i] = static_cast<std::uint8_t>(w % 10);
        w /= 10;
    }
    for (int i = 0; i < nd; ++i)
        add_digit(dec, d[i], i >= nd - frac);
}

// 10^k for k <= 10 is an exact float: 5^10 < 2^24.
constexpr float float_pow10[11] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                   1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

reading failed(const input& in) {
    reading r{};
    r.kind = outcome::failed;
    r.err = in.err;
    r.hook_failed = in.hook_failed;
    return r;
}

} // namespace

reading read_number(reader& rd) noexcept {
    input& in = *rd.in;
    const byte* const limit = in.buf + sizeof in.buf;
    const byte* p = in.buf + in.pos;
    const byte* e = in.buf + in.end;

    for (;;) {
        while (p < e && is_space(*p)) {
            rd.line += *p == '\n';
            ++p;
        }
        if (p < e)
            break;
        in.pos = in.end;
        supply s = more(in);
        if (s == supply::failed)
            return failed(in);
        if (s == supply::end) {
            reading r{};
            r.kind = outcome::end;
            r.line = rd.line;
            return r;
        }
        p = in.buf + in.pos;
        e = in.buf + in.end;
    }

    reading r;
    r.line = rd.line;
    r.text.size = 0;
    r.text.longer = false;
    r.hook_failed = false;
    r.err = 0;
    // [t0, p) is text not yet kept in r.text. refill consumes and keeps the
    // bytes before from, keeps [from, e) held, reads more behind them and
    // sets p to the same byte among them. Answers failed, or end with p == e.
    const byte* t0 = p;
    auto refill = [&](const byte* from) {
        keep(r.text, t0, from, limit);
        in.pos = static_cast<std::size_t>(from - in.buf);
        auto ahead = p - from;
        supply s = more(in);
        t0 = in.buf + in.pos;
        p = t0 + ahead;
        e = in.buf + in.end;
        return s;
    };

    bool negative = *p == '-';
    if (is_sign(*p) && ++p == e && refill(p) == supply::failed)
        return failed(in);
    int point = 0; // 1 after the decimal point
    if (p < e && *p == '.') {
        point = 1;
        if (++p == e && refill(p) == supply::failed)
            return failed(in);
    }

    if (p == e || *p - unsigned{'0'} >= 10) {
        // A word: up to the next white space.
        for (;;) {
            while (p < e && !is_space(*p))
                ++p;
            if (p < e)
                break;
            if (refill(p) == supply::failed)
                return failed(in);
            if (p == e)
                break;
        }
        keep(r.text, t0, p, limit);
        in.pos = static_cast<std::size_t>(p - in.buf);
        r.kind = outcome::not_a_number;
        r.value = 0;
        return r;
    }

    // Digits and at most one point; the first is a digit.
    std::uint64_t w = 0; // the first word_digits digits, leading zeros too
    int nd = 0;          // digits in w
    int frac = 0;        // digits in w after the point
    bool spilled = false;
    for (;;) {
        if (p < e) {
            unsigned d = *p - unsigned{'0'};
            if (d < 10) {
                if (nd < word_digits) {
                    w = w * 10 + d;
                    ++nd;
                    frac += point;
                } else {
                    if (!spilled)
                        spill(rd.dec, w, nd, frac);
                    spilled = true;
                    add_digit(rd.dec, d, point != 0);
                }
                ++p;
                continue;
            }
            if (*p == '.' && point == 0) {
                point = 1;
                ++p;
                continue;
            }
            break;
        }
        if (refill(p) == supply::failed)
            return failed(in);
        if (p == e)
            break;
    }

    // An exponent, when the marker is followed by digits, or by a sign and
    // digits; m stays on the marker across refills.
    std::int64_t x = 0;
    if (p < e && is_marker(*p)) {
        const byte* m = p;
        if (++p == e && refill(m) == supply::failed)
            return failed(in);
        m = p - 1;
        bool x_negative = false;
        if (p < e && is_sign(*p)) {
            x_negative = *p == '-';
            if (++p == e && refill(m) == supply::failed)
                return failed(in);
            m = p - 2;
        }
        if (p < e && *p - unsigned{'0'} < 10) {
            for (;;) {
                while (p < e && *p - unsigned{'0'} < 10) {
                    if (x < decimal_exp_max)
                        x = x * 10 + (*p - '0');
                    ++p;
                }
                if (p < e)
                    break;
                if (refill(p) == supply::failed)
                    return failed(in);
                if (p == e)
                    break;
            }
            if (x > decimal_exp_max)
                x = decimal_exp_max;
            if (x_negative)
                x = -x;
        } else {
            p = m; // no exponent: the marker (and sign) stay in the input
        }
    }

    keep(r.text, t0, p, limit);
    in.pos = static_cast<std::size_t>(p - in.buf);
    r.kind = outcome::number;

    if (!spilled) {
        // w < 2^24 and 10^frac are exact floats, so one float division is
        // correctly rounded, ties to even; also where float arithmetic is
        // carried out in a wider format and rounded once to float (one
        // operation in a format of p >= 2 × 24 + 2 bits, rounded again to
        // float, is correctly rounded).
        if (x == 0 && w < (std::uint64_t{1} << 24) && frac <= 10) {
            float f = static_cast<float>(w) / float_pow10[frac];
            r.value = negative ? -f : f;
            return r;
        }
        std::int64_t e10 = x - frac;
        if (w <= short_w_max && e10 >= -short_e10_max && e10 <= short_e10_max &&
            short_to_float(w, static_cast<int>(e10), negative, r.value))
            return r;
        spill(rd.dec, w, nd, frac);
    }
    add_exponent(rd.dec, x);
    if (!decimal_to_float(rd.dec, negative, r.value))
        r.kind = outcome::out_of_range;
    return r;
}

} // namespace ctof

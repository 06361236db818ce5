#include "text/reader.hpp"

#include <bit>
#include <cstring>

#include "text/decimal.hpp"
#include "text/short_to_float.hpp"

namespace ctof {

using byte = unsigned char;

// One scanner of the grammar, scan: one pass over the bytes held, in the
// order of the grammar: a sign, digits with a point, an exponent. Where the
// scan meets the end of the bytes held, it asks the input for more and goes
// on where it was. The digits go into one 64-bit word while there are at
// most 19 of them, and past that into the reader's bounded decimal
// accumulator. An exponent marker is decided by looking at most two bytes
// past it (a sign, a digit) without consuming them: when it begins no
// exponent, the number ends before it and it stays in the input, held.
//
// One fast path before it, read_fast, for the common short number whose
// bytes are all held: at most eight bytes after the sign, digits with a
// point, no exponent, taken eight bytes at once.

namespace {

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

void init(reading& r) {
    r.kind = outcome::end;
    r.hook_failed = false;
    r.value = 0;
    r.text.size = 0;
    r.text.longer = false;
    r.err = 0;
}

void set_failed(reading& r, const input& in) {
    r.kind = outcome::failed;
    r.err = in.err;
    r.hook_failed = in.hook_failed;
}

// scan reads the token at p, the first byte after the white space, held,
// into r: a number or a word, or outcome::failed when the input fails before
// the token's end is seen. [p, e) are the bytes held; where they end, it asks
// the input for more and goes on.
void scan(reader& rd, reading& r, const byte* p, const byte* e) {
    input& in = *rd.in;
    const byte* const limit = in.buf + sizeof in.buf;
    // [t0, p) is text not yet kept in r.text. refill consumes and keeps the
    // bytes before from, keeps [from, e) held, reads more behind them and
    // sets p to the same byte among them; false if the input failed, else
    // true, with p == e at the end of input.
    const byte* t0 = p;
    auto refill = [&](const byte* from) {
        keep(r.text, t0, from, limit);
        in.pos = static_cast<std::size_t>(from - in.buf);
        auto ahead = p - from;
        supply s = more(in);
        t0 = in.buf + in.pos;
        p = t0 + ahead;
        e = in.buf + in.end;
        if (s != supply::failed)
            return true;
        set_failed(r, in);
        return false;
    };
    // take_while moves p past the bytes that accept takes, across refills;
    // false if the input failed first.
    auto take_while = [&](auto accept) {
        for (;;) {
            while (p < e && accept(*p))
                ++p;
            if (p < e)
                return true;
            if (!refill(p))
                return false;
            if (p == e)
                return true;
        }
    };

    bool negative = *p == '-';
    if (is_sign(*p) && ++p == e && !refill(p))
        return;
    int point = 0; // 1 after the decimal point
    if (p < e && *p == '.') {
        point = 1;
        if (++p == e && !refill(p))
            return;
    }

    if (p == e || *p - unsigned{'0'} >= 10) {
        // A word: up to the next white space.
        if (!take_while([](byte c) { return !is_space(c); }))
            return;
        keep(r.text, t0, p, limit);
        in.pos = static_cast<std::size_t>(p - in.buf);
        r.kind = outcome::not_a_number;
        r.value = 0;
        return;
    }

    // Digits and at most one point; the first is a digit.
    std::uint64_t w = 0; // the first word_digits digits, leading zeros too
    int nd = 0;          // digits in w
    int frac = 0;        // digits in w after the point
    bool spilled = false;
    for (;;) {
        if (p == e) {
            if (!refill(p))
                return;
            if (p == e)
                break;
        }
        if (unsigned d = *p - unsigned{'0'}; d < 10) {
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
        } else if (*p == '.' && point == 0) {
            point = 1;
        } else {
            break;
        }
        ++p;
    }

    // An exponent, when the marker is followed by digits, or by a sign and
    // digits; m stays on the marker across refills.
    std::int64_t x = 0;
    if (p < e && is_marker(*p)) {
        const byte* m = p;
        if (++p == e && !refill(m))
            return;
        m = p - 1;
        bool x_negative = false;
        if (p < e && is_sign(*p)) {
            x_negative = *p == '-';
            if (++p == e && !refill(m))
                return;
            m = p - 2;
        }
        if (p < e && *p - unsigned{'0'} < 10) {
            auto digit = [&x](byte c) {
                unsigned d = c - unsigned{'0'};
                if (d >= 10)
                    return false;
                if (x < decimal_exp_max)
                    x = x * 10 + d;
                return true;
            };
            if (!take_while(digit))
                return;
            if (x > decimal_exp_max)
                x = decimal_exp_max;
            if (x_negative)
                x = -x;
        } else {
            p = m; // no exponent: the marker (and sign) stay in the input
        }
    }

    r.kind = outcome::number;
    if (!spilled) {
        // w < 2^24 and 10^frac are exact floats, so one float division is
        // correctly rounded, ties to even; also where float arithmetic is
        // carried out in a wider format and rounded once to float (one
        // operation in a format of p >= 2 × 24 + 2 bits, rounded again to
        // float, is correctly rounded).
        std::int64_t e10 = x - frac;
        if (x == 0 && w < (std::uint64_t{1} << 24) && frac <= 10) {
            float f = static_cast<float>(w) / float_pow10[frac];
            r.value = negative ? -f : f;
        } else if (w > short_w_max || e10 < -short_e10_max || e10 > short_e10_max ||
                   !short_to_float(w, static_cast<int>(e10), negative, r.value)) {
            spill(rd.dec, w, nd, frac);
            spilled = true;
        }
    }
    if (spilled) {
        add_exponent(rd.dec, x);
        if (!decimal_to_float(rd.dec, negative, r.value))
            r.kind = outcome::out_of_range;
    }
    keep(r.text, t0, p, limit);
    in.pos = static_cast<std::size_t>(p - in.buf);
}

// Bytes read_fast needs held from in.pos: a sign, the eight bytes after it,
// and the byte after the number, at most the eighth after the sign.
constexpr std::size_t fast_hold = 9;

constexpr std::uint64_t ones = 0x0101010101010101;

// load8 returns eight bytes, the first in the low byte, on any byte order.
std::uint64_t load8(const unsigned char* p) {
    std::uint64_t v = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&v, p, sizeof v);
    } else {
        for (int i = 0; i < 8; ++i)
            v |= std::uint64_t{p[i]} << (8 * i);
    }
    return v;
}

// nondigits returns bit 7 of each byte of x = bytes ^ '0' set where that byte
// is not a digit: in x a digit is 0 to 9; bit 7 of (x & 0x7f) + 0x76 is set
// when x & 0x7f >= 10, and no byte carries into the next (0x7f + 0x76 <
// 0x100); bit 7 of x itself covers the bytes from 0x80.
std::uint64_t nondigits(std::uint64_t x) {
    return (((x & (0x7f * ones)) + 0x76 * ones) | x) & (0x80 * ones);
}

// first_set returns the index of the byte of the lowest bit set in m; 8 when
// m is 0.
unsigned first_set(std::uint64_t m) {
    return static_cast<unsigned>(std::countr_zero(m)) / 8;
}

// digits_value returns the number that the n (1 to 8) low bytes of x write,
// each 0 to 9, the first byte the most significant digit.
std::uint32_t digits_value(std::uint64_t x, unsigned n) {
    // The digits move to the top bytes; the zero bytes below them act as
    // leading zeros of an eight-digit number d0..d7, d0 in the low byte.
    x <<= 64 - 8 * n;
    // Bytes 0, 2, 4, 6 become the pairs 10 d0 + d1 ... 10 d6 + d7, at most
    // 99, so no byte carries.
    x = x * 10 + (x >> 8);
    // With p0 = bytes 0 and 4 (pairs 0 and 2) and p1 = bytes 2 and 6 (pairs
    // 1 and 3), the high halves of the products gather 10^6, 10^2 and 10^4,
    // 1 times the pairs: at most 99999999 < 2^32; the low halves (100 and 1
    // times a pair) stay below 2^32 and carry nothing into them.
    constexpr std::uint64_t mask = 0x000000ff000000ff;
    std::uint64_t p0 = (x & mask) * (100 + (std::uint64_t{1000000} << 32));
    std::uint64_t p1 = ((x >> 16) & mask) * (1 + (std::uint64_t{10000} << 32));
    return static_cast<std::uint32_t>((p0 + p1) >> 32);
}

inline constexpr float fast_pow10[8] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f};

// read_fast reads a number at s whose digits, with the point if any, end
// within the eight bytes after the sign, and no exponent, without a check for
// the end of the bytes held: it needs fast_hold bytes held from s. It returns
// the size of the number's text and sets value; 0 on anything else, which it
// leaves to scan.
std::size_t read_fast(const unsigned char* s, float& value) {
    bool negative = *s == '-';
    std::size_t sign = is_sign(*s) ? 1 : 0;
    const unsigned char* p = s + sign;
    std::uint64_t x = load8(p) ^ (0x30 * ones);
    std::uint64_t bad = nondigits(x);
    unsigned n = first_set(bad); // digits before the point
    if (n == 8)
        return 0;
    unsigned after = n; // from p to the byte after the number
    unsigned frac = 0;
    if (p[n] == '.') {
        // The next byte that is not a digit ends the fraction digits.
        std::uint64_t rest = bad & (bad - 1);
        if (rest == 0)
            return 0;
        after = first_set(rest);
        frac = after - n - 1;
        // Take the point out: the bytes after it move down one.
        std::uint64_t low = (std::uint64_t{1} << (8 * n)) - 1;
        x = (x & low) | ((x >> 8) & ~low);
        n = after - 1;
    }
    // p[after] is not a digit; an exponent goes to scan.
    if (n == 0 || (p[after] | 0x20) == 'e')
        return 0;
    // n <= 7 digits: w < 10^7 < 2^24 and 10^frac <= 10^6 are exact floats,
    // and their quotient rounded to float is correctly rounded, ties to
    // even. It is 0 or at least 10^-6: no subnormal. Division by 10^0 = 1 is
    // exact. Where arithmetic is wider than its type (FLT_EVAL_METHOD 1 or
    // 2) the quotient is rounded twice: first in double or the x87 unit's
    // 64-bit significand, then to float when stored (GCC 12 has no
    // -fexcess-precision=standard for C++ and keeps it wide in a register
    // until then). That is still the correctly rounded quotient, because the
    // first rounding keeps at least 2 * 24 + 2 = 50 bits (Figueroa, "When is
    // double rounding innocuous?", 1995). Where FLT_EVAL_METHOD is
    // indeterminate short_fast is false, and scan converts the number.
    if constexpr (!short_fast)
        return 0;
    float f = static_cast<float>(digits_value(x, n)) / fast_pow10[frac];
    value = negative ? -f : f;
    return sign + after;
}

// fast_reading is the reading of the number of size bytes at in.buf[pos]
// that read_fast took.
reading fast_reading(const input& in, std::size_t pos, std::size_t size, float value,
                     std::uint64_t line) {
    reading r;
    r.kind = outcome::number;
    r.hook_failed = false;
    r.value = value;
    r.line = line;
    r.err = 0;
    // The text has at most 8 bytes; one fixed-size copy where the buffer
    // allows it.
    if (pos + shown_max <= sizeof in.buf)
        std::memcpy(r.text.bytes, in.buf + pos, shown_max);
    else
        std::memcpy(r.text.bytes, in.buf + pos, size);
    r.text.size = static_cast<std::uint8_t>(size);
    r.text.longer = false;
    return r;
}

} // namespace

// read_number_slow is read_number past the fast path: white space of any
// length, across refills, then the token through scan. It has external
// linkage, so that compilers weigh inlining it by its size instead of
// inlining it as a function with one call: the fast path in read_number then
// needs no saved registers and no stack frame. Measured with
// valgrind --tool=callgrind on 200,000 temperatures of bench/throughput.sh's
// kind: 53.47 million instructions for the program with it, 53.87 million
// with the function internal (GCC 12, release preset).
reading read_number_slow(reader& rd) noexcept;

reading read_number_slow(reader& rd) noexcept {
    input& in = *rd.in;
    reading r;
    init(r);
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
        if (s != supply::bytes) {
            r.line = rd.line;
            if (s == supply::failed)
                set_failed(r, in);
            return r;
        }
        p = in.buf + in.pos;
        e = in.buf + in.end;
    }
    r.line = rd.line;
    scan(rd, r, p, e);
    return r;
}

reading read_number(reader& rd) noexcept {
    // The fast path takes the common white space, none or one line feed or
    // space, then a number, when fast_hold bytes are held after the line
    // feed; read_fast fails on any other white space, which read_number_slow
    // then skips from the start. The fast path stores nothing until it has
    // succeeded, and the slow path is a tail call: the fast path needs no
    // saved registers.
    input& in = *rd.in;
    std::size_t pos = in.pos;
    if (in.end - pos > fast_hold) {
        unsigned char c = in.buf[pos];
        std::size_t lf = c == '\n';
        pos += lf | (c == ' ');
        float value;
        if (std::size_t size = read_fast(in.buf + pos, value)) {
            rd.line += lf;
            in.pos = pos + size;
            return fast_reading(in, pos, size, value, rd.line);
        }
    }
    return read_number_slow(rd);
}

} // namespace ctof

#include "text/reader.hpp"

#include <bit>
#include <cstring>

#include "text/decimal.hpp"
#include "text/short_to_float.hpp"

namespace ctof {

// A reading in phases: skip white space; try the fast scan, then the short
// path, on the bytes held; otherwise take the token byte by byte across refills, through the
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
// leaves to read_short and read_token.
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
    // p[after] is not a digit; an exponent goes to read_short.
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
    // indeterminate short_fast is false, and read_token converts the number.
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
    r.value = value;
    r.line = line;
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

// read_number_slow is read_number past the fast scan. It has external
// linkage, so that compilers weigh inlining it by its size instead of
// inlining it as a function with one call: the fast scan in read_number then
// needs no saved registers and no stack frame.
reading read_number_slow(reader& rd) noexcept;

reading read_number_slow(reader& rd) noexcept {
    reading r;
    r.text.longer = false;
    if (!skip_space(rd)) {
        r.kind = outcome::end;
        r.value = 0;
        r.line = rd.line;
        r.text.size = 0;
        return r;
    }
    r.line = rd.line;
    if (rd.npending == 0 && read_short(rd, r))
        return r;
    r.value = 0;
    r.text.size = 0;
    read_token(rd, r);
    return r;
}

reading read_number(reader& rd) noexcept {
    // The fast scan takes the common white space, none or one line feed or
    // space, then a number, when fast_hold bytes are held after the line feed; read_fast
    // fails on any other white space, which read_number_slow then skips from
    // the start. Pending bytes are never white space. The fast scan stores
    // nothing until it has succeeded, and the slow path is a tail call: the
    // fast scan needs no saved registers.
    input& in = *rd.in;
    std::size_t pos = in.pos;
    if (rd.npending == 0 && in.end - pos > fast_hold) {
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

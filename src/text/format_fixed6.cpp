#include "text/format_fixed6.hpp"

#include <bit>
#include <cstdint>
#include <cstring>

#include <ctof/detail/float_fields.hpp>

namespace ctof {

// The text is computed exactly, in integers. A finite float is m * 2^e with
// m < 2^24 and -149 <= e <= 104, so:
//
//  - for e < 0 the value times 10^6 is N / 2^k with N = m * 10^6 < 2^44 and
//    k = -e; the six-decimal result is that quotient rounded to nearest, ties
//    to even (round_shift), split into integer part and six decimals;
//  - for e >= 0 the value is an integer, its decimals are all zero, and only
//    its integer digits need writing: in one uint64 while m * 2^e < 2^64
//    (e <= 40, as m < 2^24), otherwise in four 32-bit limbs (put_wide).
//
// No step rounds except round_shift, and it rounds once, so the text is the
// exactly rounded decimal of the value, as std::to_chars writes it.
//
// Values with 2^-1 <= |value| < 2^23, where the typical results lie, take a
// shorter road to the same text (put_short): e from -24 to -1, the value
// rescaled to a fixed 24 fraction bits, rounded the same way, and the digits
// stored a few at a time. Those stores may overwrite one byte past the end.

namespace {

struct digit_pairs {
    char c[200];
};

// "00" "01" ... "99": the two digits of i at c[2 * i].
constexpr digit_pairs make_pairs() {
    digit_pairs p{};
    for (std::size_t i = 0; i < 100; ++i) {
        p.c[2 * i] = static_cast<char>('0' + i / 10);
        p.c[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return p;
}

constexpr digit_pairs pairs = make_pairs();

// put2 writes the two digits of v < 100 at p.
inline void put2(char* p, std::uint32_t v) noexcept {
    std::memcpy(p, pairs.c + std::size_t{2} * v, 2);
}

// put6 writes v < 10^6 as exactly six digits, leading zeros included, at p.
inline void put6(char* p, std::uint32_t v) noexcept {
    std::uint32_t hi = v / 10000;
    std::uint32_t lo = v % 10000;
    put2(p, hi);
    put2(p + 2, lo / 100);
    put2(p + 4, lo % 100);
}

// put9 writes v < 10^9 as exactly nine digits, leading zeros included, at p.
inline void put9(char* p, std::uint32_t v) noexcept {
    std::uint32_t hi = v / 1000000;
    *p = static_cast<char>('0' + hi / 100);
    put2(p + 1, hi % 100);
    put6(p + 3, v % 1000000);
}

// count_digits returns the number of decimal digits of v, 1 for 0.
inline int count_digits(std::uint64_t v) noexcept {
    int n = 1;
    for (std::uint64_t limit = 10; n < 20 && v >= limit; limit *= 10)
        ++n;
    return n;
}

// put_uint writes v in decimal without leading zeros (one "0" for 0) at p
// and returns the end of the digits; at most 20 bytes.
char* put_uint(char* p, std::uint64_t v) noexcept {
    char* end = p + count_digits(v);
    char* q = end;
    while (v >= 100) {
        q -= 2;
        put2(q, static_cast<std::uint32_t>(v % 100));
        v /= 100;
    }
    if (v >= 10)
        put2(q - 2, static_cast<std::uint32_t>(v));
    else
        q[-1] = static_cast<char>('0' + v);
    return end;
}

// round_shift returns n / 2^k rounded to nearest, exact halfway cases to
// even; n < 2^63, k >= 1.
//
// For k <= 63, with q = n >> k and r = n mod 2^k, one is added exactly when
// r > 2^(k-1), or r == 2^(k-1) and q is odd; that is when
// r + 2^(k-1) - 1 + (q & 1) >= 2^k. That sum is below 2^k + 2^(k-1), so it
// does not overflow and its bit k is the increment.
//
// For k >= 64, n < 2^63 <= 2^(k-1): the quotient is below one half, so it
// rounds to 0 and is never a tie.
inline std::uint64_t round_shift(std::uint64_t n, int k) noexcept {
    if (k >= 64)
        return 0;
    std::uint64_t q = n >> k;
    std::uint64_t mask = (std::uint64_t{1} << k) - 1;
    std::uint64_t half = std::uint64_t{1} << (k - 1);
    return q + (((n & mask) + half - 1 + (q & 1)) >> k);
}

// put_wide writes the integer m * 2^e in decimal at p and returns the end of
// the digits; m < 2^24, 40 < e, m * 2^e < 2^128 (every finite float is below
// 2^128). The integer is held in four 32-bit limbs, least significant first,
// and divided by 10^9 until it is zero; each step divides a 62-bit number,
// (remainder < 10^9 < 2^30) * 2^32 + limb, so uint64 suffices. 2^128 < 10^45,
// so there are at most five chunks of nine digits.
char* put_wide(char* p, std::uint32_t m, int e) noexcept {
    std::uint32_t w[4] = {0, 0, 0, 0};
    // m << (e % 32) is below 2^55 and lands in limbs e / 32 and the next one;
    // when e / 32 == 3 its high half is zero, as the whole is below 2^128.
    std::uint64_t s = std::uint64_t{m} << (e % 32);
    int i = e / 32;
    w[i] = static_cast<std::uint32_t>(s);
    if (i < 3)
        w[i + 1] = static_cast<std::uint32_t>(s >> 32);

    std::uint32_t chunk[5] = {};
    int n = 0;
    while ((w[0] | w[1] | w[2] | w[3]) != 0) {
        std::uint64_t r = 0;
        for (int j = 3; j >= 0; --j) {
            std::uint64_t cur = r << 32 | w[j];
            w[j] = static_cast<std::uint32_t>(cur / 1000000000);
            r = cur % 1000000000;
        }
        chunk[n++] = static_cast<std::uint32_t>(r);
    }
    // m * 2^e >= 2^41 > 0, so there is at least one chunk.
    p = put_uint(p, chunk[--n]);
    while (n > 0) {
        put9(p, chunk[--n]);
        p += 9;
    }
    return p;
}

// The short path: 2^-1 <= |value| < 2^23, where the typical results lie.
//
// Three digits at a time come from a table: triples.w[v] holds the digits of
// v < 1000 as characters, leading zeros included, in its bytes 0 to 2 (the
// most significant in byte 0, stored first by store), and in byte 3 the
// number of leading zeros to drop to write v without them, one digit kept
// for 0.
struct digit_triples {
    std::uint32_t w[1000];
};

constexpr digit_triples make_triples() {
    digit_triples t{};
    for (std::uint32_t v = 0; v < 1000; ++v) {
        std::uint32_t lead = v >= 100 ? 0 : v >= 10 ? 1 : 2;
        t.w[v] = (0x30 + v / 100) | (0x30 + v / 10 % 10) << 8 | (0x30 + v % 10) << 16 | lead << 24;
    }
    return t;
}

constexpr digit_triples triples = make_triples();

// Integer parts of four to seven digits use a digit word instead: one digit
// value (0..9, not yet a character) per byte, the most significant digit in
// the lowest byte, which store stores first. It is built by splitting a
// number into lanes of halves, then pairs, then single digits; each split
// divides a lane x by D with a multiply-shift exact over the lane's range,
// and puts quotient q and remainder r = x - q * D side by side as q | r << b
// = (x << b) - q * ((D << b) - 1). That difference is the nonnegative word
// itself, so the product wrapping around in between does not matter.
//
//  - x / 10^4 == x * 0x68db8bb >> 40 for x < 10^8: 0x68db8bb = 109951163 =
//    ceil(2^40 / 10^4) exceeds 2^40 / 10^4 by 0.4, so the product errs by
//    below 0.4 * 10^8 / 2^40 < 10^-4, less than the 10^-4 that separates
//    x / 10^4 from the next integer. The product is below 2^57.
//  - x / 100 == x * 0x28f6 >> 20 for x < 10^4: 0x28f6 = 10486 = ceil(2^20 /
//    100), excess 0.24, error below 0.24 * 10^4 / 2^20 < 0.01. A lane's
//    product is below 2^27, so it does not reach the next 32-bit lane, and
//    the mask drops the fraction bits the upper lane shifts down.
//  - x / 10 == x * 0x67 >> 10 for x < 100: 0x67 = 103, 103 / 1024 exceeds
//    1 / 10 by 0.0006, error below 0.06 < 0.1; products below 2^14 stay in
//    their 16-bit lanes, and the mask drops the upper lane's fraction bits.

// digits8 returns the digit word of v < 10^8, eight digits, leading zeros
// included.
inline std::uint64_t digits8(std::uint32_t v) noexcept {
    std::uint64_t h = std::uint64_t{v} * 0x68db8bb >> 40;
    std::uint64_t x = (std::uint64_t{v} << 32) - h * 0x270fffffffff; // (10^4 << 32) - 1
    std::uint64_t y = x * 0x28f6 >> 20 & 0x0000007f0000007f;
    x = (x << 16) - y * 0x63ffff;
    std::uint64_t z = x * 0x67 >> 10 & 0x000f000f000f000f;
    return (x << 8) - z * 0x9ff;
}

// store writes the bytes of w (a std::uint32_t or std::uint64_t) at p, the
// lowest byte first.
template <class word>
inline void store(char* p, word w) noexcept {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(p, &w, sizeof w);
    } else {
        for (std::size_t i = 0; i < sizeof w; ++i)
            p[i] = static_cast<char>(w >> 8 * i & 0xff);
    }
}

// put_short writes x / 2^24, 2^23 <= x < 2^47, as integer digits, point and
// six decimals at p and returns the end of the text, at most 7 + 1 + 6
// bytes; it stores one byte past that end.
//
// With x = i * 2^24 + f, f < 2^24, the value times 10^6 is i * 10^6 +
// n / 2^24, n = f * 10^6 < 2^44. As i * 10^6 is even, rounding the sum to
// nearest, ties to even, is rounding n / 2^24 so: d = (n + 2^23 - 1 +
// (q & 1)) >> 24, q = n >> 24, adds one to q exactly when the remainder
// exceeds half, or equals it and q is odd (as in round_shift). d <= 10^6,
// and d == 10^6 carries into i.
//
// i < 2^23 < 10^7 (2^23 after a carry). Below 1000 it is one triple, shifted
// down by its leading zeros and stored whole; from 1000 on it is a digit
// word, which has one leading zero byte per digit it lacks, the lowest bytes,
// likewise shifted down and stored whole. Either way the bytes past the
// digits are then overwritten by the point and the decimals.
//
// The decimals are the triples of d / 1000 and d % 1000. d * 0x418938 >> 32
// is d / 1000 for d < 10^6: 0x418938 = 4294968 = ceil(2^32 / 1000) exceeds
// 2^32 / 1000 by 0.71, so the product errs by below 0.71 * 10^6 / 2^32 <
// 10^-3, less than the 10^-3 that separates d / 1000 from the next integer.
// The second triple's byte 3 is the one stored past the end.
char* put_short(char* p, std::uint64_t x) noexcept {
    std::uint32_t i = static_cast<std::uint32_t>(x >> 24);
    std::uint64_t n = (x & 0xffffff) * 1000000;
    std::uint32_t d = static_cast<std::uint32_t>((n + 0x7fffff + (n >> 24 & 1)) >> 24);
    if (d == 1000000) {
        ++i;
        d = 0;
    }

    if (i < 1000) {
        std::uint32_t w = triples.w[i];
        std::uint32_t lead = w >> 24;
        store(p, w >> 8 * lead);
        p += 3 - lead;
    } else {
        std::uint64_t w = digits8(i);
        int lead = std::countr_zero(w) / 8;                    // i > 0
        store(p, (w + 0x3030303030303030) >> (8 * lead & 63)); // lead <= 7
        p += 8 - lead;
    }
    std::uint32_t h = static_cast<std::uint32_t>(std::uint64_t{d} * 0x418938 >> 32);
    *p = '.';
    store(p + 1, triples.w[h]);
    store(p + 4, triples.w[d - h * 1000]);
    return p + 7;
}

} // namespace

char* format_fixed6(char* out, float value) noexcept {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    // The sign is written for every negative value, zero and NaN included:
    // -0.0 and tiny negatives that round to zero print "-0.000000". The '-'
    // is stored in any case and kept only for a set sign bit; otherwise the
    // first digit or letter overwrites it. (No branch: the sign of a stream
    // of results is hard to predict.)
    *out = '-';
    out += detail::float_sign(bits);
    std::uint32_t field = detail::float_exp(bits);
    std::uint32_t fraction = detail::float_frac(bits);
    // Fields 126 to 149: normal, |value| = m * 2^(field - 150) with m =
    // fraction + 2^23, that is (m << (field - 126)) / 2^24, the shift below
    // 24, so the numerator below 2^47.
    if (field - 126 < 24)
        return put_short(out, std::uint64_t{fraction | detail::float_hidden_bit} << (field - 126));
    if (field == detail::float_exp_max) {
        std::memcpy(out, fraction == 0 ? "inf" : "nan", 3);
        return out + 3;
    }
    // Subnormals and zeros: m = fraction, e = -149; normals: the hidden bit
    // restored, e = field - 127 - 23.
    std::uint32_t m = field == 0 ? fraction : fraction | detail::float_hidden_bit;
    int e = field == 0 ? -149 : static_cast<int>(field) - 150;

    std::uint32_t decimals = 0;
    if (e < 0) {
        // N = m * 10^6 < 2^24 * 10^6 < 2^44: exact in uint64. A tie needs
        // N mod 2^k == 2^(k-1), i.e. the lowest set bit of N = m * 2^6 * 5^6
        // at k - 1; so ties are exactly the values that are odd multiples
        // of 2^-7 (seventh decimal 5, nothing after it), all below 2^17.
        std::uint64_t q = round_shift(std::uint64_t{m} * 1000000, -e);
        decimals = static_cast<std::uint32_t>(q % 1000000);
        out = put_uint(out, q / 1000000);
    } else if (e <= 40) {
        out = put_uint(out, std::uint64_t{m} << e); // below 2^24 * 2^40
    } else {
        out = put_wide(out, m, e);
    }
    *out = '.';
    put6(out + 1, decimals);
    return out + 7;
}

} // namespace ctof

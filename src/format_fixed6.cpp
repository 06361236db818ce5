#include "format_fixed6.hpp"

#include <cstdint>
#include <cstring>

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

namespace {

struct digit_pairs {
    char c[200];
};

// "00" "01" ... "99": the two digits of i at c[2 * i].
constexpr digit_pairs make_pairs() {
    digit_pairs p{};
    for (int i = 0; i < 100; ++i) {
        p.c[2 * i] = static_cast<char>('0' + i / 10);
        p.c[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return p;
}

constexpr digit_pairs pairs = make_pairs();

// put2 writes the two digits of v < 100 at p.
inline void put2(char* p, std::uint32_t v) noexcept {
    std::memcpy(p, pairs.c + 2 * v, 2);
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

    std::uint32_t chunk[5];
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
    out += bits >> 31;
    std::uint32_t field = bits >> 23 & 0xff;
    std::uint32_t fraction = bits & 0x7fffff;
    if (field == 0xff) {
        std::memcpy(out, fraction == 0 ? "inf" : "nan", 3);
        return out + 3;
    }
    // Subnormals and zeros: m = fraction, e = -149; normals: the hidden bit
    // restored, e = field - 127 - 23.
    std::uint32_t m = field == 0 ? fraction : fraction | 0x800000;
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

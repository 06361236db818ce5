// SPDX-License-Identifier: MIT
#include "text/format_fixed6.hpp"

#include <bit>
#include <cstdint>
#include <cstring>

#include <ctof/detail/float_fields.hpp>

namespace ctof {

// The text is computed exactly, in integers. A finite float is m * 2^e with
// m < 2^24 and -149 <= e <= 104, and three roads cover it:
//
//  - 2^-1 <= |value| < 2^23 (e from -24 to -1), where the typical results
//    lie: the value is x / 2^24 with x < 2^47, an integer part x >> 24 and a
//    fraction f / 2^24; the six decimals are f * 10^6 / 2^24 rounded
//    (put_short);
//  - |value| < 2^-1 (e <= -25): the integer part is 0 and the six decimals
//    are m * 10^6 / 2^-e rounded, m * 10^6 < 2^44 being exact in uint64;
//  - |value| >= 2^23 (e >= 0): the value is an integer and its decimals are
//    all zero (put_integer).
//
// Every rounding is round_shift's, once, so the text is the exactly rounded
// decimal of the value, as std::to_chars writes it.
//
// The tricks below cite what they buy, measured on bench/bench_format's three
// input sets (typical, large, random): this file and a copy changed in that
// one place, both built into one benchmark program (GCC 12, -O3), run with
// taskset -c 12 and --benchmark_repetitions=10
// --benchmark_enable_random_interleaving=true; medians, in millions of
// values a second, this file first.

namespace {

// round_shift returns n / 2^k rounded to nearest, exact halfway cases to
// even; n < 2^63, k >= 1.
//
// For k <= 63, write n = q * 2^k + r with r < 2^k. One is to be added to q
// exactly when r > 2^(k-1), or r == 2^(k-1) and q is odd; that is when
// r + 2^(k-1) - 1 + (q & 1) >= 2^k. That sum is below 2^(k+1), so
// (n + 2^(k-1) - 1 + (q & 1)) >> k is q plus that one, and n + 2^(k-1) <
// 2^63 + 2^62 does not overflow.
//
// For k >= 64, n < 2^63 <= 2^(k-1): the quotient is below one half, so it
// rounds to 0 and is never a tie.
inline std::uint64_t round_shift(std::uint64_t n, int k) noexcept {
    if (k >= 64)
        return 0;
    std::uint64_t half = std::uint64_t{1} << (k - 1);
    return (n + half - 1 + (n >> k & 1)) >> k;
}

// The digit table: triples.w[v] holds the three digits of v < 1000 as
// characters, leading zeros included, in its bytes 0 to 2 (the most
// significant in byte 0, which store stores first), and in byte 3 the number
// of leading zeros to drop to write v without them, one digit kept for 0.
// Each group of three digits is then one load and one four-byte store, whose
// fourth byte lands past the digits, where the next store overwrites it:
// against three-byte copies, typical 135 against 117, large 88 against 75.
// The count of leading zeros in byte 3 saves computing it: against two
// comparisons of v, typical 135 against 120, large 88 against 82.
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

// store writes the four bytes of w at p, the lowest byte first.
inline void store(char* p, std::uint32_t w) noexcept {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(p, &w, sizeof w);
    } else {
        for (std::size_t i = 0; i < sizeof w; ++i)
            p[i] = static_cast<char>(w >> 8 * i & 0xff);
    }
}

// put3 writes v < 1000 as exactly three digits at p; it stores one byte
// past them.
inline void put3(char* p, std::uint32_t v) noexcept {
    store(p, triples.w[v]);
}

// put_lead writes v < 1000 without leading zeros (one "0" for 0) at p and
// returns the end of the digits; it stores up to three bytes past that end.
// The triple is shifted down by its leading zeros and stored whole.
inline char* put_lead(char* p, std::uint32_t v) noexcept {
    std::uint32_t w = triples.w[v];
    std::uint32_t lead = w >> 24;
    store(p, w >> 8 * lead);
    return p + 3 - lead;
}

// put_digits writes v < 10^9 without leading zeros (one "0" for 0) at p and
// returns the end of the digits; it stores up to three bytes past that end.
// Up to seven digits, groups of three also beat a digit word built by
// multiply-shifts in one 64-bit register (large 88 against 78).
inline char* put_digits(char* p, std::uint32_t v) noexcept {
    if (v < 1000)
        return put_lead(p, v);
    if (v < 1000000) {
        p = put_lead(p, v / 1000);
        put3(p, v % 1000);
        return p + 3;
    }
    p = put_lead(p, v / 1000000);
    put3(p, v / 1000 % 1000);
    put3(p + 3, v % 1000);
    return p + 6;
}

// put_fraction writes the point and d < 10^6 as exactly six decimals at p
// and returns the end of the text; it stores one byte past that end.
inline char* put_fraction(char* p, std::uint32_t d) noexcept {
    *p = '.';
    put3(p + 1, d / 1000);
    put3(p + 4, d % 1000);
    return p + 7;
}

// put_short writes x / 2^24, 2^23 <= x < 2^47, at p and returns the end of
// the text, at most 7 + 1 + 6 bytes; it stores one byte past that end.
//
// With x = i * 2^24 + f, f < 2^24, the value times 10^6 is i * 10^6 +
// f * 10^6 / 2^24, and f * 10^6 < 2^44. As i * 10^6 is even, rounding the
// sum to nearest, ties to even, is rounding f * 10^6 / 2^24 so. The rounded
// decimals d are at most 10^6, and d == 10^6 carries into i; i < 2^23 < 10^7
// (2^23 after a carry).
//
// The road below 2^-1 would give the same text here too: round_shift(m *
// 10^6, -e), then a division by 10^6 to split it. Taking the integer part
// from the bits instead pays: typical 135 against 108, large 88 against 69.
char* put_short(char* p, std::uint64_t x) noexcept {
    std::uint32_t i = static_cast<std::uint32_t>(x >> 24);
    std::uint32_t d = static_cast<std::uint32_t>(round_shift((x & 0xffffff) * 1000000, 24));
    if (d == 1000000) {
        ++i;
        d = 0;
    }
    return put_fraction(put_digits(p, i), d);
}

// put_integer writes the integer m * 2^e, m < 2^24, 0 <= e <= 104, and
// ".000000" at p and returns the end of the text; it stores nothing past
// that end. The integer is cut into chunks of nine digits, least
// significant first; below 2^64 (e <= 40) that is plain uint64 division.
// Beyond, the integer is held in four 32-bit limbs, least significant first
// (m * 2^e < 2^128, as every finite float is below 2^128), and divided by
// 10^9 until it is zero; each step divides a 62-bit number, (remainder <
// 10^9 < 2^30) * 2^32 + limb, so uint64 suffices. 2^128 < 10^39, so there
// are at most five chunks. Holding the integers below 2^64 in one uint64
// instead of the limbs pays: random 30.1 against 27.8.
char* put_integer(char* p, std::uint32_t m, int e) noexcept {
    std::uint32_t chunk[5] = {};
    int n = 0;
    if (e <= 40) {
        std::uint64_t v = std::uint64_t{m} << e;
        do {
            chunk[n++] = static_cast<std::uint32_t>(v % 1000000000);
            v /= 1000000000;
        } while (v != 0);
    } else {
        std::uint32_t w[4] = {0, 0, 0, 0};
        // m << (e % 32) is below 2^55 and lands in limbs e / 32 and the
        // next one; when e / 32 == 3 its high half is zero, as the whole is
        // below 2^128.
        std::uint64_t s = std::uint64_t{m} << (e % 32);
        int i = e / 32;
        w[i] = static_cast<std::uint32_t>(s);
        if (i < 3)
            w[i + 1] = static_cast<std::uint32_t>(s >> 32);
        while ((w[0] | w[1] | w[2] | w[3]) != 0) {
            std::uint64_t r = 0;
            for (int j = 3; j >= 0; --j) {
                std::uint64_t cur = r << 32 | w[j];
                w[j] = static_cast<std::uint32_t>(cur / 1000000000);
                r = cur % 1000000000;
            }
            chunk[n++] = static_cast<std::uint32_t>(r);
        }
    }
    // The byte that each group's store puts past its digits is overwritten
    // by the next group or by the point.
    p = put_digits(p, chunk[--n]);
    while (n > 0) {
        std::uint32_t c = chunk[--n];
        put3(p, c / 1000000);
        put3(p + 3, c / 1000 % 1000);
        put3(p + 6, c % 1000);
        p += 9;
    }
    std::memcpy(p, ".000000", 7);
    return p + 7;
}

} // namespace

char* format_fixed6(char* out, float value) noexcept {
    std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    // The sign is written for every negative value, zero and NaN included:
    // -0.0 and tiny negatives that round to zero print "-0.000000". The '-'
    // is stored in any case and kept only for a set sign bit; otherwise the
    // first digit or letter overwrites it. No branch, as the sign of a
    // stream of results is hard to predict: against a branch, typical
    // 135 against 87, random 30.1 against 28.5.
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
    if (e >= 0)
        return put_integer(out, m, e);
    // |value| < 2^-1, so value * 10^6 rounds to at most 5 * 10^5. A tie
    // needs m * 10^6 mod 2^-e == 2^(-e-1), i.e. the lowest set bit of
    // m * 10^6 = m * 2^6 * 5^6 at -e - 1; so ties are exactly the values that
    // are odd multiples of 2^-7 (seventh decimal 5, nothing after it).
    *out = '0';
    return put_fraction(out + 1,
                        static_cast<std::uint32_t>(round_shift(std::uint64_t{m} * 1000000, -e)));
}

} // namespace ctof

// SPDX-License-Identifier: MIT
// The rarer roads of format_fixed6, out of line.
#include "text/format_fixed6.hpp"

namespace ctof {
namespace fixed6 {
namespace {

// put_lead writes v < 1000 without leading zeros (one "0" for 0) at p and
// returns the end of the digits; it stores up to three bytes past that end.
// The triple is shifted down by its leading zeros and stored whole.
char* put_lead(char* p, std::uint32_t v) noexcept {
    std::uint32_t w = triples.t[v].w;
    std::size_t lead = w >> 24;
    store(p, w >> 8 * lead);
    return p + 3 - lead;
}

// put_digits writes v < 10^9 without leading zeros (one "0" for 0) at p and
// returns the end of the digits; it stores up to three bytes past that end.
// Up to seven digits, groups of three also beat a digit word built by
// multiply-shifts in one 64-bit register (large 88 against 78). Inline where
// it is called, against a call: large 88.7 against 84.9.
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
char* put_fraction(char* p, std::uint32_t d) noexcept {
    *p = '.';
    return put_decimals(p + 1, d);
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

} // namespace fixed6

char* format_fixed6(char* out, float value) noexcept {
    if (char* end = format_common(out, value))
        return end;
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
    if (field - 126 < 24) {
        std::uint64_t x = std::uint64_t{fraction | detail::float_hidden_bit} << (field - 126);
        fixed6::short_value v =
            fixed6::short_parts(static_cast<std::size_t>(x >> 24), x & 0xffffff);
        return fixed6::put_fraction(fixed6::put_digits(out, static_cast<std::uint32_t>(v.i)), v.d);
    }
    if (field == detail::float_exp_max) {
        std::memcpy(out, fraction == 0 ? "inf" : "nan", 3);
        return out + 3;
    }
    // Subnormals and zeros: m = fraction, e = -149; normals: the hidden bit
    // restored, e = field - 127 - 23.
    std::uint32_t m = field == 0 ? fraction : fraction | detail::float_hidden_bit;
    int e = field == 0 ? -149 : static_cast<int>(field) - 150;
    if (e >= 0)
        return fixed6::put_integer(out, m, e);
    // |value| < 2^-1, so value * 10^6 rounds to at most 5 * 10^5. A tie
    // needs m * 10^6 mod 2^-e == 2^(-e-1), i.e. the lowest set bit of
    // m * 10^6 = m * 2^6 * 5^6 at -e - 1; so ties are exactly the values that
    // are odd multiples of 2^-7 (seventh decimal 5, nothing after it).
    *out = '0';
    return fixed6::put_fraction(
        out + 1, static_cast<std::uint32_t>(fixed6::round_shift(std::uint64_t{m} * 1000000, -e)));
}

} // namespace ctof

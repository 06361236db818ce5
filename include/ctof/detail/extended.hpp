// SPDX-License-Identifier: MIT
#pragma once

#include <bit>
#include <cstdint>

namespace ctof::detail {

// The steps of the rule in the extended format, on its 64-bit significands:
// the quotient by 5 (div5) and the sum with 32 (add32), each rounded to
// nearest.

// A magnitude sig * 2^exp, the intermediate value of the conversion's
// phases; sig is in [2^63, 2^64), the 64-bit significand of the extended
// format, wherever a phase says "normalised".
struct ext {
    std::uint64_t sig;
    int exp;
};

// div5 returns p / 5 rounded to nearest as a normalised ext, for
// p in [9 * 2^23, 9 * 2^24) (p = 9m, m a normal 24-bit significand); its
// exp is -40 or -39.
//
// With k = 40 for p < 5 * 2^24 and k = 39 otherwise, p * 2^k lies in
// [5 * 2^63, 5 * 2^64), so Q = floor(p * 2^k / 5) lies in [2^63, 2^64).
// Write p * 2^k = A * 2^32 with A = p << (k - 32) < 5 * 2^32. Then
// A = 5 q + r with q < 2^32, r in 0..4, and, since 2^32 - 1 = 5 * 0x33333333,
//   p * 2^k / 5 = q * 2^32 + r * 0x33333333 + r / 5,
// so the integer part is (q << 32) + r * 0x33333333 and the fraction is r/5.
// Round up iff r/5 > 1/2, i.e. r >= 3; r/5 = 1/2 is impossible (5 is odd),
// so there is no tie. Rounding up cannot carry out of 64 bits: that would need
// p * 2^k >= 5 * (2^64 - 1) + 3 = 5 * 2^64 - 2, but p * 2^k is a multiple of
// 2^39 below 5 * 2^64, hence at most 5 * 2^64 - 2^39.
constexpr ext div5(std::uint32_t p) noexcept {
    int k = p < (5u << 24) ? 40 : 39;
    std::uint64_t a = std::uint64_t{p} << (k - 32);
    std::uint64_t q = a / 5;
    std::uint64_t r = a - 5 * q;
    std::uint64_t sig = (q << 32) + r * 0x33333333 + (r >= 3 ? 1 : 0);
    return {sig, -k};
}

// shift_right128 returns (x, 0) shifted right by count, count 1..127, as a
// 128-bit integer. Bits shifted off the low end are dropped; add32 calls it
// only where there are none.
constexpr void shift_right128(std::uint64_t x, int count, std::uint64_t& hi,
                              std::uint64_t& lo) noexcept {
    int c = count & 63;
    std::uint64_t a = x >> c;
    std::uint64_t b = x << ((64 - c) & 63);
    hi = count < 64 ? a : 0;
    lo = count < 64 ? b : a;
}

// add32 returns (-1)^neg * x + 32 rounded to nearest, ties to even, to a
// normalised 64-bit significand, and the sign of that sum in neg. x must be
// normalised with x.exp in [-87, 65] (the range that div5 and a non-tiny
// finite input produce). The sum is at least 2^-23 in magnitude.
//
// 32 is 2^63 * 2^-58. The operand with the larger exponent is "big" (for
// x.exp = -58 both have the same exponent and x >= 32 is still the larger
// one); the other, "small", is d = |x.exp + 58| places below it. Both are
// placed in a 128-bit integer T whose unit is 2^(big.exp - 63): big as
// big.sig << 63 (top bit at 126, leaving bit 127 for the carry of a sum) and
// small as small.sig << (63 - d). Nothing is lost there: when 32 is big,
// d <= 29 and x.sig lands at bit 34 or above; when x is big, d <= 123 and the
// single bit of 2^63 lands at bit 3 or above. So the sum or difference T is
// exact, and it cannot overflow 128 bits.
//
// The difference is never zero or tiny: 32 + 9c/5 = (160 + 9c)/5, and for
// |c| in [16, 32) (the only binade where 9c/5 comes near -32) c is a multiple
// of 2^-19 and 160 / 9 is not, so |32 + 9c/5| >= 2^-19 / 5 > 2^-22, while
// the quotient was rounded by at most 2^-59. Near there big.exp = -58, so
// T >= 2^-23 / 2^-121 = 2^98: T.hi is nonzero and normalising is a left
// shift of at most 29 places. For a sum, or a difference with d >= 2, the
// shift is 0, 1 or 2 places.
//
// After normalising, the high word is the significand and the low word holds
// the round bit (its top bit) and the sticky bits; T being exact, this is one
// correct rounding, and exact ties (when 32 is exactly half a unit of x, i.e.
// x.exp = 6, or x.exp = 7 with x.sig = 2^63 in a difference) go to even.
constexpr ext add32(bool& neg, ext x) noexcept {
    bool xbig = x.exp >= -58;
    std::uint64_t big = xbig ? x.sig : std::uint64_t{1} << 63;
    std::uint64_t small = xbig ? std::uint64_t{1} << 63 : x.sig;
    int bexp = xbig ? x.exp : -58;
    int d = xbig ? x.exp + 58 : -58 - x.exp;

    std::uint64_t bhi = big >> 1, blo = big << 63;
    std::uint64_t shi = 0, slo = 0;
    shift_right128(small, d + 1, shi, slo);

    // A difference is the sum with the two's complement of small.
    std::uint64_t sub = neg ? 1 : 0;
    std::uint64_t mask = 0 - sub;
    shi ^= mask;
    slo ^= mask;
    std::uint64_t lo = blo + slo;
    std::uint64_t c1 = lo < blo ? 1 : 0;
    std::uint64_t lo2 = lo + sub;
    std::uint64_t c2 = lo2 < lo ? 1 : 0;
    std::uint64_t hi = bhi + shi + c1 + c2;
    lo = lo2;
    neg = neg && xbig;

    int n = std::countl_zero(hi);
    hi = (hi << n) | ((lo >> 1) >> (63 - n));
    lo <<= n;

    std::uint64_t half = lo >> 63;
    std::uint64_t sticky = (lo << 1) != 0 ? 1 : 0;
    hi += half & (sticky | (hi & 1));
    // A carry out of all-ones leaves hi = 0: the sum is 2^64 units, 2^63 of
    // the next exponent.
    std::uint64_t carry = hi == 0 ? 1 : 0;
    hi |= carry << 63;
    return {hi, bexp + 1 - n + static_cast<int>(carry)};
}

} // namespace ctof::detail

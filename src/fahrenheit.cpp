#include "fahrenheit.hpp"

#include <bit>
#include <cstdint>

// The rule, read as integer arithmetic. A finite nonzero input is
// c = (-1)^neg * m * 2^(e - 150) with a 24-bit significand m. The extended
// format holds 64-bit significands, so c * 9 = 9m * 2^(e - 150) is exact; the
// quotient by 5 is rounded to 64 bits (a single integer division, no tie is
// possible); 32 is added and the sum rounded to 64 bits (ties do occur); the
// 64-bit sum is rounded to 24 bits (ties occur again).
//
// Two paths compute it. exact follows those steps one by one, each exact up
// to the one rounding it names; it decides every input. quick places the sum
// in one 64-bit fixed-point frame with no branch, and decides all but a few
// inputs far beyond any temperature, which it hands to exact.

namespace {

// A magnitude sig * 2^exp; sig is in [2^63, 2^64) wherever a phase says
// "normalised".
struct ext {
    std::uint64_t sig;
    int exp;
};

// The float bits of 32.0.
constexpr std::uint32_t bits_32 = 0x42000000;

// Inputs with a biased exponent below this, |c| < 2^-24 (zeros and
// subnormals included), give 32 exactly: |9c/5| < 2^-23.8, and the 64-bit sum
// 32 + 9c/5 then lies within 2^-23 of 32, well inside (32 - 2^-20, 32 +
// 2^-19), the interval that rounds to the float 32 (whose neighbours are
// 32 - 2^-19 and 32 + 2^-18). From this exponent on, every operand of add32
// keeps all its bits in its 128-bit window.
constexpr std::uint32_t tiny_exp = 127 - 24;

// special returns the result for an input with the all-ones exponent: an
// infinity is returned as it is; a NaN keeps its sign and payload and gets the
// quiet bit 0x00400000, as the extended format's arithmetic gives it (a
// signalling NaN is quieted when it is widened; a quiet one passes through
// the three operations and narrows back to its own bits).
std::uint32_t special(std::uint32_t u) noexcept {
    return (u & 0x007fffff) != 0 ? u | 0x00400000 : u;
}

// div5 returns p / 5 rounded to nearest as a normalised ext, for
// p in [9 * 2^23, 9 * 2^24) (p = 9m, m a normal 24-bit significand).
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
ext div5(std::uint32_t p) noexcept {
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
void shift_right128(std::uint64_t x, int count, std::uint64_t &hi, std::uint64_t &lo) noexcept {
    int c = count & 63;
    std::uint64_t a = x >> c;
    std::uint64_t b = x << ((64 - c) & 63);
    hi = count < 64 ? a : 0;
    lo = count < 64 ? b : a;
}

// add32 returns (-1)^neg * x + 32 rounded to nearest, ties to even, to a
// normalised 64-bit significand, and the sign of that sum in neg. x must be
// normalised with x.exp in [-87, 65] (the range that div5 and a non-tiny
// finite input produce).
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
ext add32(bool &neg, ext x) noexcept {
    bool xbig = x.exp >= -58;
    std::uint64_t big = xbig ? x.sig : std::uint64_t{1} << 63;
    std::uint64_t small = xbig ? std::uint64_t{1} << 63 : x.sig;
    int bexp = xbig ? x.exp : -58;
    int d = xbig ? x.exp + 58 : -58 - x.exp;

    std::uint64_t bhi = big >> 1, blo = big << 63;
    std::uint64_t shi, slo;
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

// round_pack returns the float bits of (-1)^neg * s, s normalised, rounded to
// 24 bits, ties to even, or the signed infinity beyond the float range.
// s comes from add32, so s >= 2^-23 (see there) and the result is never
// subnormal or zero. A significand that rounds up to 2^24 carries into the
// exponent by the addition in the packing, and into the infinity pattern
// from the largest exponent.
std::uint32_t round_pack(bool neg, ext s) noexcept {
    std::uint64_t keep = s.sig >> 40;
    std::uint64_t rest = s.sig & 0xffffffffff; // the 40 bits rounded off
    // rest + 0x7fffffffff + (keep & 1) reaches 2^40 iff rest > 2^39, or
    // rest = 2^39 and keep is odd.
    keep += (rest + 0x7fffffffff + (keep & 1)) >> 40;
    // keep * 2^(s.exp + 40), keep in [2^23, 2^24]: biased exponent s.exp + 190.
    int biased = s.exp + 190;
    std::uint32_t sign = neg ? 0x80000000u : 0;
    if (biased >= 255)
        return sign | 0x7f800000;
    return sign + (static_cast<std::uint32_t>(biased - 1) << 23) + static_cast<std::uint32_t>(keep);
}

// exact returns the float bits of the rule for any input bits u, by the
// phases above.
std::uint32_t exact(std::uint32_t u) noexcept {
    std::uint32_t biased = (u >> 23) & 0xff;
    if (biased == 0xff)
        return special(u);
    if (biased < tiny_exp)
        return bits_32;
    bool neg = (u >> 31) != 0;
    std::uint32_t m = (u & 0x007fffff) | 0x00800000;
    ext x = div5(9 * m); // 9m < 2^28: exact
    x.exp += static_cast<int>(biased) - 150;
    ext s = add32(neg, x);
    return round_pack(neg, s);
}

// below returns all ones for x < 0, else 0 (an arithmetic shift: compilers
// turn it into no branch, which they do not promise for a condition).
constexpr std::uint64_t below(int x) noexcept {
    return static_cast<std::uint64_t>(std::int64_t{x} >> 63);
}

// quick returns the float bits of the rule for input bits u with a biased
// exponent below 0xff, or 0 (never a result, the sum is never zero) where it
// cannot decide, which is rare. Branch-free but for that outcome.
//
// It works in one 64-bit fixed-point frame per input binade. With
// t = biased - 130, the frame's unit is 2^g, g = max(t, 0) - 57, so that
// 32 + |9c/5| < 2^(63 + g): 32 is 2^62 >> max(t, 0) units (exact up to
// t = 62, below one unit after), and 9c/5 is Y >> max(-t, 0) units with
// Y = 9m/5 * 2^37. With 9m = 5q + r (r in 0..4) and 2^37 = 5 * 0x666666666
// + 2, Y = (q << 37) + r * 0x666666666 + 0.4r; the last term is dropped.
// Tiny inputs (biased < tiny_exp, zeros and subnormals included) take
// 9c/5 = 0, and get 32 as they must. V is the signed sum of the two.
//
// When r = 0 and t <= 62, V is exact (the shift is at most 27 places and the
// low 37 bits of Y are zero), 9c/5 has at most 25 bits so the quotient was
// exact, and V < 2^63 units is also the 64-bit sum S: rounding |V| to 24 bits
// with ties to even is the rule itself.
//
// Otherwise V is within 2.6 units of v = 32 + 9c/5 (0.4r, the shift and the
// lost 32 each lose less than a unit), and S within another 0.5 unit (the
// quotient and the sum are below 2^(63 + g), so half of their 64-bit units
// is at most a quarter unit). |V| is normalised by a left shift of n places
// (n >= 1, as |V| < 2^63), which scales the distance to below 2^(2 + n) of
// the new units, 2^(3 + n) with the last rounding of S. Of the normalised
// bits, the top 24 are the significand and the low 40 decide its rounding:
// when they are farther than that from the midpoint 2^39, S rounds as V does
// and there is no tie to break. That holds at a binade edge too while the
// bound is at most 2^38 (the midpoint below a power of two is 2^38 units
// under it), i.e. for n <= 35; |V| >= 2^34 (see add32: |v| > 2^-22 where
// 9c/5 comes near -32, and there g = -56), so n <= 29.
//
// The undecided cases are few: with r != 0, v is at least a tenth of a unit
// of the last place away from every midpoint (9c/5 is an odd multiple of a
// fifth of a power of two and the midpoints are dyadic), so only inputs
// beyond 2^66 with r = 0, whose 32 falls below the frame, defer.
std::uint32_t quick(std::uint32_t u) noexcept {
    int biased = static_cast<int>((u >> 23) & 0xff);
    std::uint32_t p = 9 * ((u & 0x007fffff) | 0x00800000); // < 2^28
    std::uint32_t q = p / 5;
    std::uint32_t r = p - 5 * q;
    std::uint64_t y = (std::uint64_t{q} << 37) + r * std::uint64_t{0x666666666}; // < 2^62
    y &= ~below(biased - static_cast<int>(tiny_exp));

    int t = biased - 130;
    int tp = t & ~static_cast<int>(below(t));                        // max(t, 0)
    int tn = -t & static_cast<int>(below(t));                        // max(-t, 0)
    int tcap = tp - ((tp - 63) & ~static_cast<int>(below(tp - 63))); // min(tp, 63)
    y >>= tn & 63; // tn <= 27 unless tiny, where y = 0
    std::uint64_t t32 = (std::uint64_t{1} << 62) >> tcap;
    std::uint64_t exact = (r == 0 ? 1 : 0) & (tp < 63 ? 1 : 0);

    std::uint64_t mask = 0 - std::uint64_t{u >> 31};
    std::uint64_t v = t32 + ((y ^ mask) - mask);
    std::uint64_t vneg = v >> 63;
    std::uint64_t a = (v ^ (0 - vneg)) + vneg;
    int n = std::countl_zero(a | 1); // a >= 2^34
    std::uint64_t sig = a << n;
    std::uint64_t keep = sig >> 40;
    std::uint64_t rest = sig & 0xffffffffff;
    std::uint64_t err = std::uint64_t{8} << n;
    std::uint64_t near = rest - 0x8000000000 + err <= 2 * err ? 1 : 0;
    if ((near & ~exact) != 0)
        return 0;
    keep += (rest + 0x7fffffffff + (keep & 1)) >> 40;

    // keep * 2^(g - n + 40), keep in [2^23, 2^24]: biased exponent
    // g - n + 190 = tp - n + 133.
    int fexp = tp - n + 133;
    auto sign = static_cast<std::uint32_t>(vneg << 31);
    if (fexp >= 255)
        return sign | 0x7f800000;
    return sign + (static_cast<std::uint32_t>(fexp - 1) << 23) + static_cast<std::uint32_t>(keep);
}

} // namespace

float to_fahrenheit(float ctemp) noexcept {
    auto u = std::bit_cast<std::uint32_t>(ctemp);
    std::uint32_t r = 0;
    if (((u >> 23) & 0xff) != 0xff)
        r = quick(u);
    if (r == 0)
        r = exact(u);
    return std::bit_cast<float>(r);
}

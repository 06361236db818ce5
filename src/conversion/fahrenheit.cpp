#include <ctof/fahrenheit.hpp>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

namespace ctof {

// The rule, read as integer arithmetic. A finite nonzero input is
// c = (-1)^neg * m * 2^(e - 150) with a 24-bit significand m. The extended
// format holds 64-bit significands, so c * 9 = 9m * 2^(e - 150) is exact; the
// quotient by 5 is rounded to 64 bits (a single integer division, no tie is
// possible); 32 is added and the sum rounded to 64 bits (ties do occur); the
// 64-bit sum is rounded to 24 bits (ties occur again).
//
// Two paths compute it. exact follows those steps one by one in integers,
// each exact up to the one rounding it names; it decides every input, on
// every platform. estimate, a binary64 computation with a proven error bound,
// decides almost every ordinary temperature at a fraction of the cost and
// hands the rest (ties, and inputs near one) to exact.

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
void shift_right128(std::uint64_t x, int count, std::uint64_t& hi, std::uint64_t& lo) noexcept {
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
ext add32(bool& neg, ext x) noexcept {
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

// estimate returns the float bits of the rule for a finite input c, found
// with binary64 arithmetic, or 0 (never a result: the sum is never zero)
// where that arithmetic lands too near a rounding boundary of the float
// format to decide, or beyond the float range.
//
// Why it is right where it decides. c * 9 is exact in binary64 (28 bits);
// 0.2 is not, but its double is within a relative 2^-54 of it, so with eq
// and es the exponents of q and s (q in [2^eq, 2^(eq+1))) the product
// q = 9c * 0.2, rounded once, is within 2^(eq-52) of 9c/5, and the sum
// s = q + 32, rounded once, within 2^(es-53) of q + 32. In units of the
// last place of s, 2^(es-52), s is within 2^(eq-es) + 1/2 units of the
// exact v = 32 + 9c/5 (a multiply by 0.2 costs a little of the margin that a
// division would keep, and is several times cheaper); the x87
// sum S = round64(round64(9c/5) + 32) is within 2^(eq-es-12) + 2^-12 units
// of v. A float rounds at the midpoints of its grid: in the binade of s
// they are where the low 29 bits of its significand equal 2^28, and the
// nearest one outside the binade is 2^27 units beyond its lower edge. So when
// eq - es <= 25 and the low 29 bits lie more than 2^(max(eq-es,0)+1) + 2
// units from 2^28, no midpoint lies between v, s and S, nor on v: there is
// no tie, S rounds to the float nearest v, and so does s in the one rounding
// of the cast.
//
// Some inputs are undecided: exact ties (9c/5 exact and the sum halfway
// between two floats, as for -99.93), inputs that land near one, and sums
// near zero (c near -160/9, where s keeps few of the bits of q).
std::uint32_t estimate(float c) noexcept {
    double q = static_cast<double>(c) * 9.0 * 0.2;
    double s = q + 32.0;
    if (!(std::fabs(s) < 0x1.fffffep127)) // the cast is defined within the range
        return 0;
    auto qb = std::bit_cast<std::uint64_t>(q);
    auto sb = std::bit_cast<std::uint64_t>(s);
    int gap = static_cast<int>((qb >> 52) & 0x7ff) - static_cast<int>((sb >> 52) & 0x7ff);
    gap = gap < 0 ? 0 : gap;
    auto low = static_cast<std::int64_t>(sb & 0x1fffffff) - 0x10000000;
    auto dist = static_cast<std::uint64_t>(low < 0 ? -low : low);
    if (gap > 25 || dist <= (std::uint64_t{2} << gap) + 2)
        return 0;
    return std::bit_cast<std::uint32_t>(static_cast<float>(s));
}

// The estimate needs binary64 arithmetic, evaluated as written: each
// operation rounded once to nearest. Elsewhere exact decides every input.
constexpr bool binary64_estimate = std::numeric_limits<double>::is_iec559 && FLT_EVAL_METHOD == 0;

} // namespace

float to_fahrenheit(float ctemp) noexcept {
    auto u = std::bit_cast<std::uint32_t>(ctemp);
    std::uint32_t r = 0;
    if (binary64_estimate && ((u >> 23) & 0xff) != 0xff)
        r = estimate(ctemp);
    if (r == 0)
        r = exact(u);
    return std::bit_cast<float>(r);
}

} // namespace ctof

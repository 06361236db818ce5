#pragma once

#include <bit>
#include <cfloat>
#include <cstdint>
#include <limits>

#include <ctof/detail/float_fields.hpp>

namespace ctof::detail {

// estimate sets f to the result of the rule for the input c, found with
// binary64 arithmetic, and returns true; it returns false where that
// arithmetic lands too near a rounding boundary of the float format to
// decide, where the sum is near zero, and where it is near or beyond the
// float range or not finite (infinite and NaN inputs).
//
// Why it is right where it decides, in any rounding mode the caller may have
// set (each operation below is then rounded in that direction, by less than
// one unit of its last place, and the bounds allow for it). c * 9 is exact in
// binary64 (28 bits); 0.2 is not, but its double is within a relative 2^-54
// of it, so with eq and es the exponents of q and s (q in [2^eq, 2^(eq+1)))
// the product q = 9c * 0.2, rounded once, is within 2^(eq-51) of 9c/5
// (2^(eq-53) from the constant, less than 2^(eq-52) from the rounding), and
// the sum s = q + 32, rounded once, within 2^(es-52) of q + 32 (a fused
// multiply-add of the two only brings s nearer). A multiply by 0.2 costs a
// little of the margin that a division would keep, and is several times
// cheaper.
//
// It decides only for 2^-4 <= |s| < 2^127. Then eq - es <= 9: for |q| < 64,
// eq <= 5 and es >= -4; for |q| >= 64, |s| >= |q| - 32 >= |q| / 2. In units
// of the last place of s, 2^(es-52), s is then within 2^10 + 1 units of the
// exact v = 32 + 9c/5, and the x87 sum S = round64(round64(9c/5) + 32)
// within 2^-3 + 2^-12 units of it: both within 2^11 units. A float rounds at
// the midpoints of its grid: in the binade of s they are where the low 29
// bits of its significand equal 2^28, and the nearest one outside the binade
// is 2^27 units beyond its lower edge. So when the low 29 bits lie more than
// 2^11 units from 2^28, no midpoint lies between v, s and S, nor on v: there
// is no tie, and S rounds to the float nearest v, as s does.
//
// s is rounded to that float in its bits: adding 2^28 and clearing the low
// 29 bits rounds its significand to 24 bits (the round bit alone decides,
// with no tie; a carry goes into the exponent). What is left is a double
// that is a float in the normal range, so its conversion to float is exact,
// whatever the rounding mode.
//
// Some inputs are undecided: exact ties (9c/5 exact and the sum halfway
// between two floats, as for -99.93), inputs that land near one, and sums
// near zero (c near -160/9, where s keeps few of the bits of q).
constexpr bool estimate(float c, float& f) noexcept {
    constexpr std::uint64_t sign = std::uint64_t{1} << 63;
    constexpr std::uint64_t low = std::uint64_t{double_exp_bias - 4} << double_frac_bits;
    constexpr std::uint64_t high = std::uint64_t{double_exp_bias + 127} << double_frac_bits;
    constexpr std::uint64_t margin = std::uint64_t{1} << 11;
    double q = static_cast<double>(c) * 9.0 * 0.2;
    double s = q + 32.0;
    auto sb = std::bit_cast<std::uint64_t>(s);
    auto sm = sb & ~sign; // |s|, whose bits grow with it
    // |s| outside [2^-4, 2^127), NaN included.
    bool out_of_range = sm - low >= high - low;
    // The low 29 bits within margin of 2^28: (bits - 2^28 + margin) mod 2^29
    // lies in [0, 2 margin] exactly then.
    bool near_midpoint = ((sb + (margin - double_extra_half)) & double_extra_mask) <= 2 * margin;
    if (out_of_range || near_midpoint)
        return false;
    f = static_cast<float>(std::bit_cast<double>((sb + double_extra_half) & ~double_extra_mask));
    return true;
}

// The estimate needs binary64 arithmetic, evaluated as written: each
// operation rounded once. Elsewhere, and where the compiler may rewrite
// floating-point expressions (-ffast-math), exact decides every input.
#ifdef __FAST_MATH__
inline constexpr bool fast_math = true;
#else
inline constexpr bool fast_math = false;
#endif
inline constexpr bool binary64_estimate =
    std::numeric_limits<double>::is_iec559 && FLT_EVAL_METHOD == 0 && !fast_math;

} // namespace ctof::detail

// SPDX-License-Identifier: MIT
#pragma once

#include <bit>
#include <cfloat>
#include <cstdint>
#include <limits>

#include <ctof/detail/float_fields.hpp>

namespace ctof::detail {

// below returns all ones if x < y, else zero, for x and y below 2^31: the
// sign of x - y, spread. The lanes' choices are masks built with it, so that
// they take no branch; GCC and Clang give an arithmetic shift for it, on a
// float's bits (std::uint32_t) as on lanes of them.
template <class U>
constexpr U below(U x, U y) noexcept {
    U d = x - y;
    return U{} - (d >> 31);
}

// likely(b) is b, with the hint that it is true: GCC and Clang then lay the
// scalar call out with everyday values on the straight path.
constexpr bool likely(bool b) noexcept {
#ifdef __GNUC__
    return __builtin_expect(b, 1) != 0;
#else
    return b;
#endif
}

// binary64 returns the float of the rule for any input c, found with
// binary64 arithmetic and integer operations on its bits; the batch call's
// lanes (lanes.hpp) take the same operations on several inputs at once.
//
// What the rule computes. Write c = (-1)^s * m * 2^e with m in [2^23, 2^24)
// (|c| >= 2^-126), w = 9c/5 and v = w + 32; a midpoint is a value halfway
// between two neighbouring floats, E is the exponent of the binade of
// whatever is being rounded ([2^E, 2^(E+1))), and RNE24 is rounding to the
// nearest float, ties to even. The rule rounds w to 64 bits (S1), adds 32
// and rounds to 64 bits again (S2), and rounds S2 to 24 bits. It gives
//   RNE24(v) for |c| < 2^68, and RNE24(w) for |c| >= 2^68,
// up to the float range. Why:
// - |c| < 2^-21, zeros and subnormals included: |9c/5| < 0.9 * 2^-20, and
//   v and S2 lie inside (32 - 2^-20, 32 + 2^-19), which rounds to 32.
// - A midpoint M is a multiple of 2^(E-24); 9c + 160 is a multiple of
//   2^min(e,5). So v = M, or |v - M| >= 2^min(e, 5, E-24) / 5 =: D.
// - Ties, v = M with |c| < 2^68: then E <= 68, w = M - 32 has at most 64
//   bits, S1 = w and S2 = M, and the last rounding sees the tie too.
// - Otherwise, for |c| < 2^65, |S2 - v| <= 2^(E1-64) + 2^(E2-64), E1 and E2
//   the exponents of w and S2: at most 4 (E1, E2 <= 65), and below D, which
//   is 32/5 where e >= 5 and E >= 29, and otherwise a power of two near
//   |c| or v over 5, of which the error is a fraction below 2^-30 (for
//   |c| < 16 the error is below 2^-57 and D at least 2^-44/5). No midpoint
//   lies between v and S2, nor on S2.
// - 2^65 <= |c| < 2^68 (e = 42..44): the unit u1 of S1 is 4 to 32, so
//   S1 + 32 is on its grid and S2 = S1 + 32 (w lies 2^e/5 or more from any
//   power of two, so the sum does not cross one). |S2 - v| = |S1 - w| <=
//   2 u1/5, since w/u1 = P 2^k/5 with P = 9m and k = 39 or 40 has a fraction
//   of 0 to 4 fifths. A midpoint between them would lie on the grid within
//   one unit of S2, so M = S2 and S1 = M - 32; then 5 S1/u1 = P 2^k - r with
//   |r| <= 2, a multiple of 2^39 less r, while 5 (M - 32)/u1 is a multiple
//   of 2^38 less 5 * 32/u1, 5 to 40: no such r exists.
// - |c| >= 2^68: 32 is at most half a unit of S1 (|S1| >= 2^69 where w is
//   a midpoint); where w is a midpoint, S1 = w ends in zeros, so S2 = w
//   (half a unit, the tie, goes to that even w) and the last rounding is
//   the tie of w; elsewhere w lies 2^(e-1)/5 or more from any midpoint, far
//   beyond 32 and both roundings to 64 bits. Either way RNE24(w).
//
// How the code finds it. t = 9c + a, q = t * 0.2 in binary64, with the
// addend a = 160 for |c| < 2^48, a float a in [2^(e-17), |c| * 2^-40] from
// 2^47 up to 2^68, and a = 0 from there on: the scalar call takes 160 up
// to 160 * 2^40 and |c| * 2^-40 above, the lanes 160 below 168 * 2^40 and
// above |c| * 2^-40 cut to its first 5 significant bits (lanes.hpp). q is
// then rounded to 24 bits in its bits, and the inputs whose result is not
// a finite float are answered from their bits.
// Each operation may be rounded in any direction, whatever mode the caller
// has set (a fused multiply-add of 9c + a rounds once instead of twice and
// changes nothing below). 9c is exact (28 bits). The double of 0.2 is
// 0.2 * (1 + 2^-54), exactly. U = 2^(E-52) is the unit of q's binade.
// - |c| < 2^48, a = 160: t = 9c + 160 is exact (an integer multiple
//   of 2^min(e,5) below 2^(53 + min(e,5)), for |c| >= 2^-21), so
//   t * 0.2 = v (1 + 2^-54), above |v| by less than U/2, and q is |v|
//   rounded up or down to a neighbour: |v| - U < |q| < |v| + 3U/2. At a
//   tie, q is M or M + U in magnitude: its low 29 bits are 2^28 or 2^28 + 1.
//   Elsewhere D >= 2U (for e = -44, |c| < 2^-20, too where v < 32; where
//   v >= 32 the nearest midpoint, 32 + 2^-19, is 0.2 * 2^-20 away), so q
//   lies on v's side of every midpoint: two units or more above one that v
//   exceeds, one or more below one that it does not reach.
// - 2^47 <= |c| < 2^68 (e = 24..44), 2^(e-17) <= a <= |c| * 2^-40 <
//   2^(e-16): a moves v to v' = w + a/5 without changing its rounding:
//   where w is a midpoint, v and v' both lie above it, by 32 and a/5 <
//   2^(e-16)/5, and no other midpoint is that near; elsewhere w lies
//   2^(e-1)/5 or more from every midpoint (9c is a multiple of 2^e,
//   midpoints of 2^(e-1) there). q is within 2^-50.9 |v'| < 5U of v' (t
//   is rounded once, whatever a), while every midpoint is a/5 >=
//   2^(e-17)/5 > 2^(e-20) = 2^7 U or more from v' (U <= 2^(e-27)): q
//   rounds as v' does.
// - |c| >= 2^68: a = 0, t = 9c is exact, q = w (1 + 2^-54) rounded, and as
//   for the ties above, a midpoint w gives 2^28 or 2^28 + 1 in the low bits
//   of q, while any other w lies 2^(e-1)/5 away from the midpoints.
// - For |c| < 2^-21, where t may be rounded, q lies within
//   1.8 * 2^-21 + 2^-45 < 0.95 * 2^-20 of 32: it rounds to 32.
// So the low 29 bits of q are 2^28 or 2^28 + 1 exactly at a tie of the
// rule, which goes to the even neighbour, and elsewhere q rounds to its
// nearest float (round_bits). From 2^-22 up to the largest finite float it
// is a normal float, and its conversion to float is exact in every mode.
// The bits of inputs of magnitude 0x1.1c71c8p127 or more, where the rule
// overflows, and of the infinities and NaNs are answered apart.

// The float bits of 160, of 160 * 2^40, of 2^68, and of the smallest input
// whose result is beyond the float range.
inline constexpr std::uint32_t bits_160 = 0x43200000;
inline constexpr std::uint32_t bits_160_2_40 = 0x57200000;
inline constexpr std::uint32_t bits_2_68 = 0x61800000;
inline constexpr std::uint32_t first_overflow = 0x7f0e38e4;

// addend_bits returns the float bits of the addend a for the magnitude bits
// mag of c: 160 + max(0, |c| - 160 * 2^40) in the bits, which is
// |c| * 2^-40 above 160 * 2^40 (40 off the biased exponent); none from 2^68
// on.
template <class U>
constexpr U addend_bits(U mag) noexcept {
    U over = mag - bits_160_2_40;
    return (bits_160 + (over & ~below(mag, U{} + bits_160_2_40))) & below(mag, U{} + bits_2_68);
}

// round_bits returns the bits b of q rounded to 24 bits as the proof above
// asks: adding 2^28 - 2, and 2 more if the last kept bit is odd, carries
// into the kept bits exactly where q lies two units or more above a
// midpoint, and at a tie (low bits 2^28 or 2^28 + 1) where the kept bits are
// odd; clearing the 29 bits leaves a double that is a float (a carry goes
// into the exponent).
template <class U64>
constexpr U64 round_bits(U64 b) noexcept {
    constexpr std::uint64_t tie_low = double_extra_half - 2;
    return (b + tie_low + ((b >> (double_extra_bits - 1)) & std::uint64_t{2})) & ~double_extra_mask;
}

// apart returns the bits of the result for an input beyond the finite
// results (magnitude bits mag at least first_overflow), from its bits u and
// the bits f found for it: a NaN quieted (its exponent bits are all ones);
// any other input the infinity of f's sign, which is c's: there a = 0 and
// q = 9c * 0.2, rounded, and no rounding changes a sign.
template <class U>
constexpr U apart(U u, U mag, U f) noexcept {
    U nan = below(U{} + float_inf_bits, mag);
    return (nan & (u | float_quiet_bit)) | (~nan & ((f & float_sign_bit) | float_inf_bits));
}

// settle returns q rounded to 24 bits by round_bits, as the float it is (its
// conversion is exact in every mode).
constexpr float settle(double q) noexcept {
    auto b = round_bits(std::bit_cast<std::uint64_t>(q));
    return static_cast<float>(std::bit_cast<double>(b));
}

constexpr float binary64(float c) noexcept {
    auto u = std::bit_cast<std::uint32_t>(c);
    std::uint32_t mag = u & ~float_sign_bit;
    auto x = static_cast<double>(c);
    // Everyday values, |c| <= 160 * 2^40, take the addend 160 and have a
    // finite result: one branch that they predict, and no mask to wait for.
    // Loops of conversions take the batch call, whose lanes use masks.
    if (likely(mag <= bits_160_2_40))
        return settle((x * 9.0 + 160.0) * 0.2);
    auto a = static_cast<double>(std::bit_cast<float>(addend_bits(mag)));
    float f = settle((x * 9.0 + a) * 0.2);
    if (mag < first_overflow)
        return f;
    return std::bit_cast<float>(apart(u, mag, std::bit_cast<std::uint32_t>(f)));
}

// The path needs binary64 arithmetic, evaluated as written: each operation
// rounded once, in some direction. Elsewhere (the x87 unit's excess
// precision, FLT_EVAL_METHOD 2), and where the compiler may rewrite
// floating-point expressions (-ffast-math), exact decides every input.
#ifdef __FAST_MATH__
inline constexpr bool fast_math = true;
#else
inline constexpr bool fast_math = false;
#endif
inline constexpr bool binary64_usable = std::numeric_limits<double>::is_iec559 &&
                                        std::numeric_limits<double>::digits == 53 &&
                                        FLT_EVAL_METHOD == 0 && !fast_math;

} // namespace ctof::detail

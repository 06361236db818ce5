// SPDX-License-Identifier: MIT
#pragma once

#include <bit>
#include <cfloat>
#include <cstdint>
#include <limits>

#include <ctof/detail/float_fields.hpp>

#include "lanes/pow10.hpp"

namespace ctof {

// short_to_float sets out to the float nearest to w × 10^e10 (negated when
// negative), ties to even, for w <= 2^53 and -22 <= e10 <= 22 where
// short_fast holds, and returns true; it returns false, leaving out alone, in the rare cases it
// cannot decide, which the caller hands to the general conversion.
//
// Why it is correct. w and 10^|e10| are exact doubles (10^22 = 2^22 × 5^22 and
// 5^22 < 2^53), so the one multiply or divide below gives d, the double
// nearest to the exact value x (Clinger's fast path). Rounding d to float
// instead of x can go wrong only if d lies exactly on a midpoint between two
// floats: every such midpoint is itself a double (it needs 25 significant
// bits), and rounding to nearest is monotonic, so x < m implies d <= m and
// x > m implies d >= m for every midpoint m; the float nearest to d is then
// the float nearest to x unless d == m. A double is a float midpoint exactly
// when its 29 low fraction bits are 1 followed by 28 zeros. In this range
// 1e-22 <= |x| < 2^53 × 1e22 < 2^127, so no float subnormal and no overflow
// can occur, and the midpoint test needs no special cases.
//
// Where arithmetic is carried out wider than its type (FLT_EVAL_METHOD 1 or
// 2, as on 32-bit x86 with the x87 unit) the argument holds as it stands,
// because it uses only two properties of the rounding: it is monotonic, and
// it leaves a value of the format as it is. Both survive a rounding repeated
// through wider formats. The x87 unit rounds the product or quotient to its
// 64-bit significand (or to whatever its precision control says); a store to
// the double d rounds that again to 53 bits. GCC 12 has no
// -fexcess-precision=standard for C++ ("unimplemented"), so the cast to float
// may take the wide value y from the register instead of the stored d. Both
// are fine: y lies between the same two midpoints as x, and if y were a
// midpoint it would be a double, so d = y would fail the midpoint test. If
// d passes it, the float nearest to y, or to d, is the float nearest to x.
// Does not allocate, does not throw.

// short_fast is true where the argument above holds: each operation on
// doubles is rounded to nearest, once or more, in double or a wider format
// (FLT_EVAL_METHOD 0, 1 or 2). Where FLT_EVAL_METHOD is negative
// (indeterminate) or any other value it is false, and to_float, which
// guards its every use of float or double arithmetic with it, takes the
// exact integers instead.
inline constexpr bool short_fast =
    std::numeric_limits<float>::is_iec559 && std::numeric_limits<double>::is_iec559 &&
    (FLT_EVAL_METHOD == 0 || FLT_EVAL_METHOD == 1 || FLT_EVAL_METHOD == 2);

// short_pow10[k] is 10^k for k <= 22, the powers of ten that a double holds
// exactly (5^22 < 2^53).
inline constexpr auto short_pow10 = pow_table<double, 23>();

inline constexpr std::uint64_t short_w_max = std::uint64_t{1} << 53;
inline constexpr int short_e10_max = 22;

inline bool short_to_float(std::uint64_t w, int e10, bool negative, float& out) noexcept {
    double d = static_cast<double>(w);
    d = e10 < 0 ? d / short_pow10[-e10] : d * short_pow10[e10];
    auto bits = std::bit_cast<std::uint64_t>(d);
    if ((bits & detail::double_extra_mask) == detail::double_extra_half)
        return false;
    float f = static_cast<float>(d);
    out = negative ? -f : f;
    return true;
}

} // namespace ctof

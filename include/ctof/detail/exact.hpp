// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include <ctof/detail/extended.hpp>
#include <ctof/detail/float_fields.hpp>
#include <ctof/detail/round_pack.hpp>
#include <ctof/detail/unpack.hpp>

namespace ctof::detail {

// The rule, read as integer arithmetic. A finite nonzero input is
// c = (-1)^neg * m * 2^e with a 24-bit significand m (unpack). The extended
// format holds 64-bit significands, so c * 9 = 9m * 2^e is exact; the
// quotient by 5 is rounded to 64 bits (div5: a single integer division, no
// tie is possible); 32 is added and the sum rounded to 64 bits (add32: ties
// do occur); the 64-bit sum is rounded to 24 bits (round_pack: ties occur
// again).

// The float bits of 32.0, 2^5.
inline constexpr std::uint32_t bits_32 = 0x42000000;

// Inputs with a biased exponent below this, |c| < 2^-24 (zeros and
// subnormals included), give 32 exactly: |9c/5| < 1.8 * 2^-24 (about
// 2^-23.15), so the 64-bit sum 32 + 9c/5 lies within 2^-23 of 32, well inside
// (32 - 2^-20, 32 + 2^-19), the interval that rounds to the float 32 (whose
// neighbours are 32 - 2^-19 and 32 + 2^-18). From this exponent on, every
// operand of add32 keeps all its bits in its 128-bit window.
inline constexpr std::uint32_t tiny_exp = float_exp_bias - 24;

// exact returns the float bits of the rule for any input bits u, by the
// phases above. Integer arithmetic alone: the same bits on every platform,
// at compile time and at run time.
constexpr std::uint32_t exact(std::uint32_t u) noexcept {
    std::uint32_t biased = float_exp(u);
    if (biased == float_exp_max)
        return nonfinite(u);
    if (biased < tiny_exp)
        return bits_32;
    unpacked c = unpack(u);
    bool neg = c.neg;
    ext x = div5(9 * c.sig); // 9m < 2^28: exact
    x.exp += c.exp;
    ext s = add32(neg, x);
    return round_pack(neg, s);
}

} // namespace ctof::detail

// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "lanes/word_digits.hpp"
#include "text/decimal.hpp"
#include "text/decimal_to_float.hpp"
#include "text/short_to_float.hpp"

namespace ctof {

// The digits that fit in a word: 10^19 - 1 < 2^64.
inline constexpr int word_digits = 19;

// A number as the scanner parsed it: its value is w × 10^(x - frac), negated
// when negative, unless wide, when dec holds the value (its digits, point and
// exponent), and w only the first word_digits digits.
struct parsed {
    std::uint64_t w; // the first word_digits digits at most, leading zeros among them
    std::int64_t x;  // the exponent, saturated at ±decimal_exp_max
    int nd;          // digits in w
    int frac;        // of them, after the point
    // 1 when negative, else 0. Not a bool: where the compiler keeps the sign
    // on the stack while the digits are read, a bool is stored as a byte
    // and loaded back as a word, which the processor cannot forward from the
    // store, and the division's divisor waits for it.
    unsigned negative;
    bool wide; // more than word_digits digits
};

// to_float returns the float nearest to the parsed number, ties to even; the
// infinity of its sign beyond the largest float. Each way is tried once,
// cheapest first:
//   1. w < 2^24 and |e10| <= 10: one float division (by 1 for e10 = 0) or
//      multiplication.
//   2. w <= 2^53 and |e10| <= 22: short_to_float, in double arithmetic,
//      which declines near a midpoint between floats.
//   3. the exact integers, from w or from dec.
inline float to_float(const parsed& n, decimal& dec) noexcept {
    if (n.wide)
        return decimal_to_float(dec, n.negative);
    std::int64_t e10 = n.x - n.frac;
    // Float and double arithmetic serves only where short_fast holds
    // (short_to_float.hpp). Step 1: w and 10^|e10| are exact floats, so one
    // division or multiplication rounded to float is correctly rounded, ties
    // to even. Where FLT_EVAL_METHOD is 1 or 2 it is rounded twice, first to
    // double or the x87 unit's 64-bit significand, then to float when
    // stored (GCC 12 has no -fexcess-precision=standard for C++ and keeps it
    // wide in a register until then): still correctly rounded, because the
    // first rounding keeps at least 2 × 24 + 2 = 50 bits (Figueroa, "When is
    // double rounding innocuous?", 1995). The quotient is 0 or at least
    // 10^-10 and the product below 2^24 × 10^10: no subnormal, no overflow.
    if constexpr (short_fast) {
        if (n.w < (std::uint64_t{1} << 24) && static_cast<std::uint64_t>(e10 + 10) <= 20) {
            auto w = static_cast<float>(n.w);
            return e10 <= 0 ? w / signed_pow10[-e10][n.negative]
                            : w * signed_pow10[e10][n.negative];
        }
        float f;
        if (n.w <= short_w_max && e10 >= -short_e10_max && e10 <= short_e10_max &&
            short_to_float(n.w, static_cast<int>(e10), n.negative, f))
            return f;
    }
    return word_to_float(n.w, e10, n.negative);
}

} // namespace ctof

// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace ctof {

// A decimal number of any length held in bounded memory: its first
// decimal_kept significant digits, whether any later digit is nonzero, and
// the position of its decimal point, so that
//     value = 0.digit[0] digit[1] ... digit[count - 1] (sticky) × 10^point
// with digit[0] != 0 whenever count > 0.
//
// The midpoints between floats, and the threshold where rounding reaches
// infinity, are h × 2^k with h = 2m + 1 odd, m a float's significand
// (m < 2^24), so h < 2^25; and k = x - 1 for the float's unit 2^x, -149 <= x
// <= 104, so -150 <= k <= 103.
inline constexpr int midpoint_h_bits = 25;
inline constexpr int midpoint_k_min = -150;
inline constexpr int midpoint_k_max = 103;

// Why decimal_kept digits suffice, and why they are 113.
//
// A midpoint has at most 113 significant decimal digits. For k >= 0 it is an
// integer below 2^25 × 2^103 = 2^128 < 10^39: at most 39 digits. For k < 0,
// h × 2^k = h × 5^-k / 10^-k, so its significant digits are those of the
// integer h × 5^-k, which ends in no zero (h is odd, so it is not even);
// that integer is largest, and has the most digits, for the largest h and
// -k: (2^25 - 1) × 5^150, which has 113 digits (checked below). The bound is
// reached: it is the midpoint above the float (2^24 - 1) × 2^-149.
//
// Cutting the value V after its first n significant digits, and putting one
// nonzero digit after them for the dropped ones when some was nonzero,
// leaves V on the same side of every midpoint M, or equal to it, when n >=
// 113. Let u be the weight of V's n-th digit, and 10^L that of its first,
// so V_cut <= V < V_cut + u, and V_cut >= 10^L. A midpoint below 10^L lies
// below V_cut and V alike. A midpoint M >= 10^L has its first digit at
// weight 10^L' with L' >= L and its last at weight at least 10^(L' - 112) >=
// 10^(L - n + 1) = u: M is a multiple of u. So M <= V_cut or M >= V_cut + u;
// in the first case V and the cut value (V_cut, or V_cut plus a fraction of
// u when a dropped digit was nonzero) both lie at or above M, equal to M
// only when nothing was dropped; in the second both lie below M.

// The number of decimal digits of (2^(midpoint_h_bits) - 1) × 5^(-midpoint_k_min),
// worked out in limbs of 32 bits.
consteval int largest_midpoint_digits() {
    std::uint32_t limb[16] = {(std::uint32_t{1} << midpoint_h_bits) - 1};
    int size = 1;
    for (int i = 0; i < -midpoint_k_min; ++i) {
        std::uint64_t carry = 0;
        for (int j = 0; j < size; ++j) {
            std::uint64_t t = std::uint64_t{limb[j]} * 5 + carry;
            limb[j] = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
        if (carry != 0)
            limb[size++] = static_cast<std::uint32_t>(carry);
    }
    int digits = 0;
    while (size > 0) {
        std::uint64_t rest = 0;
        for (int j = size - 1; j >= 0; --j) {
            std::uint64_t t = (rest << 32) | limb[j];
            limb[j] = static_cast<std::uint32_t>(t / 10);
            rest = t % 10;
        }
        if (limb[size - 1] == 0)
            --size;
        ++digits;
    }
    return digits;
}

inline constexpr int decimal_kept = largest_midpoint_digits();
static_assert(decimal_kept == 113);
// The integer midpoints have fewer: 2^128 < 10^39.
static_assert(decimal_kept >= 39);

// decimal_to_float decides from the point alone outside these (the value
// lies below 10^point and at or above 10^(point - 1)): 10^39 > 2^128 is
// beyond every float, and 10^-46 < 2^-150 is below half the smallest one.
inline constexpr std::int64_t decimal_point_top = 39;
inline constexpr std::int64_t decimal_point_bottom = -45;

// point and the exponent saturate at these magnitudes: a text long enough to
// reach them (some 10^17 bytes) cannot be given, and their sum stays far
// inside int64_t.
inline constexpr std::int64_t decimal_point_max = std::int64_t{1} << 61;
inline constexpr std::int64_t decimal_exp_max = 100000000000000000; // 10^17

struct decimal {
    int count = 0;                        // significant digits held
    bool sticky = false;                  // a nonzero digit was dropped after digit[count - 1]
    std::int64_t point = 0;               // see above, saturated at ±decimal_point_max
    std::uint8_t digit[decimal_kept + 1]; // values 0..9; one spare place for the sticky digit
};

// add_digit appends the digit d (0..9) of the text, which stands after the
// decimal point when after_point is set. Leading zeros are not held; they
// only move the point.
inline void add_digit(decimal& dec, unsigned d, bool after_point) noexcept {
    if (dec.count == 0 && d == 0) {
        if (after_point && dec.point > -decimal_point_max)
            --dec.point;
        return;
    }
    if (dec.count < decimal_kept)
        dec.digit[dec.count++] = static_cast<std::uint8_t>(d);
    else if (d != 0)
        dec.sticky = true;
    if (!after_point && dec.point < decimal_point_max)
        ++dec.point;
}

// add_eight appends eight digits of the text, the first in the low byte of
// x (each 0..9), all before or all after the point. Where no digit is held
// yet and they are zeros, or no more are held, they only move the point and
// the sticky flag, at once.
inline void add_eight(decimal& dec, std::uint64_t x, bool after_point) noexcept {
    if (dec.count == 0 && x == 0) {
        if (after_point)
            dec.point = dec.point > -decimal_point_max + 8 ? dec.point - 8 : -decimal_point_max;
        return;
    }
    if (dec.count < decimal_kept) {
        for (int i = 0; i < 8; ++i)
            add_digit(dec, static_cast<unsigned>(x >> (8 * i)) & 0xff, after_point);
        return;
    }
    dec.sticky = dec.sticky || x != 0;
    if (!after_point)
        dec.point = dec.point < decimal_point_max - 8 ? dec.point + 8 : decimal_point_max;
}

// add_exponent adds a decimal exponent, |e| <= decimal_exp_max, to the point.
inline void add_exponent(decimal& dec, std::int64_t e) noexcept {
    std::int64_t p = dec.point + e;
    dec.point = p > decimal_point_max    ? decimal_point_max
                : p < -decimal_point_max ? -decimal_point_max
                                         : p;
}

} // namespace ctof

#pragma once

#include <cstdint>

namespace ctof {

// A decimal number of any length held in bounded memory: its first
// decimal_kept significant digits, whether any later digit is nonzero, and
// the position of its decimal point, so that
//     value = 0.digit[0] digit[1] ... digit[count - 1] (sticky) × 10^point
// with digit[0] != 0 whenever count > 0.
//
// Why the kept digits suffice. Deciding the nearest float means comparing the
// value with the midpoints between floats. Every such midpoint is h × 2^k with
// h < 2^25 and k >= -150, whose decimal expansion has fewer than 120
// significant digits, so it ends long before position decimal_kept of any
// value near it. Cutting the value after that position and standing a nonzero
// digit one place further for the dropped ones (when some was nonzero)
// therefore leaves it on the same side of, or equal to, every midpoint.
// A float needs far fewer; 800 leaves the bound plainly safe.

inline constexpr int decimal_kept = 800;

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

// add_exponent adds a decimal exponent, |e| <= decimal_exp_max, to the point.
inline void add_exponent(decimal& dec, std::int64_t e) noexcept {
    std::int64_t p = dec.point + e;
    dec.point = p > decimal_point_max    ? decimal_point_max
                : p < -decimal_point_max ? -decimal_point_max
                                         : p;
}

// decimal_to_float sets out to the float nearest to the value (negated when
// negative), ties to even, and returns true; when that float is infinite it
// sets out to the infinity of that sign and returns false. May append the
// sticky digit to dec. Does not allocate, does not throw.
bool decimal_to_float(decimal& dec, bool negative, float& out) noexcept;

} // namespace ctof

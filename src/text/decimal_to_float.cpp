// SPDX-License-Identifier: MIT
#include "text/decimal_to_float.hpp"

#include <bit>
#include <limits>

#include "text/bignum.hpp"
#include "text/short_to_float.hpp"

#include <ctof/detail/float_fields.hpp>

namespace ctof {

// The exact conversions, in phases: range check on the point; a candidate
// float from the first 19 digits in double arithmetic; then exact big-integer
// comparisons of the value with the midpoints next to the candidate, moving
// it until the value lies between the midpoints below and above it; ties go
// to the even float. A decimal's digits, or a word, become the big integer;
// the phases are the same for both.
//
// Sizes: decimal.hpp bounds the digits kept, and bignum.hpp derives from
// them, and from the range of the point below, the big integer's limbs.

namespace {

constexpr std::uint32_t inf_bits = detail::float_inf_bits;
constexpr std::uint32_t max_bits = detail::float_max_bits;

constexpr std::int64_t point_max = decimal_point_top;
constexpr std::int64_t point_min = decimal_point_bottom;

// candidate returns the bits of a float within one or two units of the
// float nearest to w × 10^e, for w < 10^19 holding the value's first digits
// (a relative error below 10^-18) and -64 <= e <= 38: w scaled in double
// arithmetic (a few roundings of 2^-53 each).
std::uint32_t candidate(std::uint64_t w, int e) {
    double d = static_cast<double>(w);
    for (; e > short_e10_max; e -= short_e10_max)
        d *= short_pow10[short_e10_max];
    for (; e < -short_e10_max; e += short_e10_max)
        d /= short_pow10[short_e10_max];
    d = e < 0 ? d / short_pow10[-e] : d * short_pow10[e];
    auto bits = std::bit_cast<std::uint32_t>(static_cast<float>(d));
    return bits >= inf_bits ? max_bits : bits;
}

// cmp_half returns -1, 0 or 1 as n × 10^e10 is below, at or above the midpoint
// between the nonnegative float of bits b and the next float up (for
// max_bits: the threshold 2^128 - 2^103 where rounding reaches infinity).
int cmp_half(const bignum& n, int e10, std::uint32_t b) {
    std::uint32_t exp = detail::float_exp(b);
    std::uint64_t m = detail::float_frac(b);
    int x = -149;
    if (exp != 0) {
        m |= detail::float_hidden_bit;
        x = static_cast<int>(exp) - 150;
    }
    // The next float up is b + 2^x even across a binade, so the midpoint is
    // (2m + 1) × 2^(x - 1).
    int k = x - 1;
    bignum lhs = n;
    bignum rhs;
    big_set(rhs, 2 * m + 1);
    int l2 = 0;
    int r2 = 0;
    if (e10 >= 0) {
        big_mul_pow5(lhs, e10);
        l2 += e10;
    } else {
        big_mul_pow5(rhs, -e10);
        r2 -= e10;
    }
    if (k >= 0)
        r2 += k;
    else
        l2 -= k;
    int common = l2 < r2 ? l2 : r2;
    big_shl(lhs, l2 - common);
    big_shl(rhs, r2 - common);
    return big_cmp(lhs, rhs);
}

// nearest returns the bits of the float nearest to n × 10^e10, ties to even,
// inf_bits when that is infinite, starting from the candidate b.
std::uint32_t nearest(const bignum& n, int e10, std::uint32_t b) {
    while (cmp_half(n, e10, b) > 0)
        if (++b == inf_bits)
            return inf_bits;
    while (b > 0 && cmp_half(n, e10, b - 1) < 0)
        --b;
    // Now half(b - 1) <= value <= half(b): b is nearest unless the value is
    // one of these two midpoints and b is odd, when the even neighbour wins.
    if ((b & 1) != 0) {
        if (cmp_half(n, e10, b) == 0)
            ++b;
        else if (cmp_half(n, e10, b - 1) == 0)
            --b;
    }
    return b;
}

float signed_zero(bool negative) {
    return negative ? -0.0f : 0.0f;
}
float signed_inf(bool negative) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    return negative ? -inf : inf;
}

// exact returns the float nearest to n × 10^e10, negated when negative,
// starting from the candidate b.
float exact(const bignum& n, int e10, std::uint32_t b, bool negative) {
    b = nearest(n, e10, b);
    if (b == inf_bits)
        return signed_inf(negative);
    if (negative)
        b |= detail::float_sign_bit;
    return std::bit_cast<float>(b);
}

} // namespace

float decimal_to_float(decimal& dec, bool negative) noexcept {
    if (dec.count == 0 || dec.point < point_min)
        return signed_zero(negative);
    if (dec.point > point_max)
        return signed_inf(negative);
    int k = dec.count < 19 ? dec.count : 19;
    std::uint64_t w = 0;
    for (int i = 0; i < k; ++i)
        w = w * 10 + dec.digit[i];
    std::uint32_t b = candidate(w, static_cast<int>(dec.point) - k);
    if (dec.sticky) {
        dec.digit[dec.count++] = 1;
        dec.sticky = false;
    }
    bignum n;
    big_set(n, 0);
    int i = 0;
    for (; i + 9 <= dec.count; i += 9) {
        std::uint32_t chunk = 0;
        for (int j = 0; j < 9; ++j)
            chunk = chunk * 10 + dec.digit[i + j];
        big_muladd(n, 1000000000, chunk);
    }
    if (i < dec.count) {
        std::uint32_t chunk = 0;
        std::uint32_t scale = 1;
        for (; i < dec.count; ++i) {
            chunk = chunk * 10 + dec.digit[i];
            scale *= 10;
        }
        big_muladd(n, scale, chunk);
    }
    return exact(n, static_cast<int>(dec.point) - dec.count, b, negative);
}

float word_to_float(std::uint64_t w, std::int64_t e10, bool negative) noexcept {
    if (w == 0)
        return signed_zero(negative);
    // The value lies below 10^point and at or above 10^(point - 1), as a
    // decimal's does.
    int digits = 0;
    for (std::uint64_t v = w; v != 0; v /= 10)
        ++digits;
    std::int64_t point = digits + e10;
    if (point < point_min)
        return signed_zero(negative);
    if (point > point_max)
        return signed_inf(negative);
    // So point_min - 19 <= e10 <= point_max - 1, as for a decimal.
    auto e = static_cast<int>(e10);
    bignum n;
    big_set(n, w);
    return exact(n, e, candidate(w, e), negative);
}

} // namespace ctof

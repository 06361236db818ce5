// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "text/decimal.hpp"

namespace ctof {

// A fixed-capacity unsigned integer, just large enough for the exact
// comparisons of the decimal conversion. Limbs are little-endian 32-bit
// words, so every step is plain uint64_t arithmetic. Does not allocate, does
// not throw.
//
// Its size. decimal_to_float compares N × 10^e10 with a midpoint H × 2^k:
// N has at most decimal_kept + 1 digits (the sticky digit), so N <
// 10^digits; e10 = point - count lies between decimal_point_bottom - digits
// and decimal_point_top - 1. It compares N × 5^e10 × 2^(e10 + max(0, -k))
// with H × 2^max(0, k) when e10 >= 0, and N × 2^max(0, -k) with H × 5^-e10
// × 2^(-e10 + max(0, k)) when e10 < 0 (before it takes out the common power
// of two). Each side stays below the larger of 10^(digits + e10 max) ×
// 2^-k_min and 2^h_bits × 10^(-e10 min) × 2^k_max, with 10^j < 2^(10j/3).

namespace bignum_size {
static_assert(10 * 10 * 10 < 1 << 10); // so 10^j < 2^(10j/3)
constexpr int pow10_bits(std::int64_t j) {
    return static_cast<int>((10 * j + 2) / 3);
}
constexpr int digits = decimal_kept + 1;
constexpr std::int64_t e10_max = decimal_point_top - 1;
constexpr std::int64_t e10_min = decimal_point_bottom - digits;
constexpr int left_bits = pow10_bits(digits + e10_max) - midpoint_k_min;
constexpr int right_bits = midpoint_h_bits + pow10_bits(-e10_min) + midpoint_k_max;
constexpr int bits = left_bits > right_bits ? left_bits : right_bits;
} // namespace bignum_size

inline constexpr int bignum_limbs = (bignum_size::bits + 31) / 32;
static_assert(32 * bignum_limbs >= bignum_size::bits);

struct bignum {
    int size = 0; // limbs in use; limb[size - 1] != 0 unless size == 0
    std::uint32_t limb[bignum_limbs];
};

// big_set makes b equal to v.
void big_set(bignum& b, std::uint64_t v) noexcept;

// big_muladd makes b equal to b × mul + add.
void big_muladd(bignum& b, std::uint32_t mul, std::uint32_t add) noexcept;

// big_mul_pow5 makes b equal to b × 5^k, k >= 0.
void big_mul_pow5(bignum& b, int k) noexcept;

// big_shl makes b equal to b × 2^k, k >= 0.
void big_shl(bignum& b, int k) noexcept;

// big_cmp returns -1, 0 or 1 as a is less than, equal to or greater than b.
int big_cmp(const bignum& a, const bignum& b) noexcept;

} // namespace ctof

#pragma once

#include <cstdint>

namespace ctof {

// A fixed-capacity unsigned integer, just large enough for the exact
// comparisons of the decimal conversion (decimal_to_float.cpp derives the
// bound: at most 2940 bits). Limbs are little-endian 32-bit words, so every
// step is plain uint64_t arithmetic. Does not allocate, does not throw.

inline constexpr int bignum_limbs = 104; // 3328 bits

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

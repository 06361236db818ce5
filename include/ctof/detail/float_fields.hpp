// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

// The fields of a single-precision float (IEEE binary32) in its bits:
//   bits = sign << 31 | biased exponent << 23 | fraction.
// A biased exponent e of 1 to 254 gives the normal value
// (-1)^sign * (2^23 + fraction) * 2^(e - 150); 0 gives the zeros and the
// subnormals, (-1)^sign * fraction * 2^-149; 255 gives the infinities
// (fraction 0) and the NaNs. The code that takes float bits apart, or puts
// them together, names the fields with these.

namespace ctof::detail {

inline constexpr int float_frac_bits = 23;
inline constexpr int float_exp_bias = 127;
// The biased exponent of the infinities and NaNs, all ones.
inline constexpr std::uint32_t float_exp_max = 0xff;
inline constexpr std::uint32_t float_sign_bit = 0x80000000;
inline constexpr std::uint32_t float_frac_mask = 0x007fffff;
// The leading 1 of a normal significand, not stored in the bits.
inline constexpr std::uint32_t float_hidden_bit = 0x00800000;
// The top fraction bit: set in a quiet NaN, clear in a signalling one.
inline constexpr std::uint32_t float_quiet_bit = 0x00400000;
inline constexpr std::uint32_t float_inf_bits = 0x7f800000;
inline constexpr std::uint32_t float_max_bits = 0x7f7fffff;

constexpr bool float_sign(std::uint32_t bits) noexcept {
    return (bits >> 31) != 0;
}
constexpr std::uint32_t float_exp(std::uint32_t bits) noexcept {
    return (bits >> float_frac_bits) & float_exp_max;
}
constexpr std::uint32_t float_frac(std::uint32_t bits) noexcept {
    return bits & float_frac_mask;
}

// float_pack returns the bits of sign, exp and sig. sig is added, not merged:
// a significand with its leading 1 (sig in [2^23, 2^24]) goes with exp one
// below its biased exponent, and one that rounded up to 2^24 carries into
// the exponent (from the largest, 254, into the infinity's bits).
constexpr std::uint32_t float_pack(bool sign, std::uint32_t exp, std::uint32_t sig) noexcept {
    return (sign ? float_sign_bit : 0) + (exp << float_frac_bits) + sig;
}

// The same fields of a double (IEEE binary64), where a float is rounded from
// one: 11 exponent bits and 52 fraction bits.
inline constexpr int double_frac_bits = 52;
inline constexpr int double_exp_bias = 1023;
inline constexpr std::uint64_t double_hidden_bit = std::uint64_t{1} << double_frac_bits;

constexpr bool double_sign(std::uint64_t bits) noexcept {
    return (bits >> 63) != 0;
}
constexpr std::uint32_t double_exp(std::uint64_t bits) noexcept {
    return static_cast<std::uint32_t>(bits >> double_frac_bits) & 0x7ff;
}
constexpr std::uint64_t double_frac(std::uint64_t bits) noexcept {
    return bits & (double_hidden_bit - 1);
}

// The fraction bits a double has beyond a float's 23, and their pattern in a
// double that lies halfway between two floats of its binade: 1 and 28 zeros.
inline constexpr int double_extra_bits = double_frac_bits - float_frac_bits;
inline constexpr std::uint64_t double_extra_mask = (std::uint64_t{1} << double_extra_bits) - 1;
inline constexpr std::uint64_t double_extra_half = std::uint64_t{1} << (double_extra_bits - 1);

} // namespace ctof::detail

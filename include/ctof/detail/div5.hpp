#pragma once

#include <cstdint>

#include <ctof/detail/ext.hpp>

namespace ctof::detail {

// div5 returns p / 5 rounded to nearest as a normalised ext, for
// p in [9 * 2^23, 9 * 2^24) (p = 9m, m a normal 24-bit significand); its
// exp is -40 or -39.
//
// With k = 40 for p < 5 * 2^24 and k = 39 otherwise, p * 2^k lies in
// [5 * 2^63, 5 * 2^64), so Q = floor(p * 2^k / 5) lies in [2^63, 2^64).
// Write p * 2^k = A * 2^32 with A = p << (k - 32) < 5 * 2^32. Then
// A = 5 q + r with q < 2^32, r in 0..4, and, since 2^32 - 1 = 5 * 0x33333333,
//   p * 2^k / 5 = q * 2^32 + r * 0x33333333 + r / 5,
// so the integer part is (q << 32) + r * 0x33333333 and the fraction is r/5.
// Round up iff r/5 > 1/2, i.e. r >= 3; r/5 = 1/2 is impossible (5 is odd),
// so there is no tie. Rounding up cannot carry out of 64 bits: that would need
// p * 2^k >= 5 * (2^64 - 1) + 3 = 5 * 2^64 - 2, but p * 2^k is a multiple of
// 2^39 below 5 * 2^64, hence at most 5 * 2^64 - 2^39.
constexpr ext div5(std::uint32_t p) noexcept {
    int k = p < (5u << 24) ? 40 : 39;
    std::uint64_t a = std::uint64_t{p} << (k - 32);
    std::uint64_t q = a / 5;
    std::uint64_t r = a - 5 * q;
    std::uint64_t sig = (q << 32) + r * 0x33333333 + (r >= 3 ? 1 : 0);
    return {sig, -k};
}

} // namespace ctof::detail

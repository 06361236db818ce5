// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "lanes/pow10.hpp"

namespace ctof {

// Digits eight to a 64-bit word, the first byte of the text in the low byte:
// the classification and the join that the lanes and the reader's scanner
// share.

inline constexpr std::uint64_t ones = 0x0101010101010101;

// nondigits returns bit 7 of x = bytes ^ '0' set in the first byte that is
// not a digit, and in no byte before it; bytes after it may be marked
// either way, and none is marked when all eight are digits. In x a digit is
// 0 to 9, and x + 0x76 in that byte is 0x76 to 0x7f, which carries nothing
// into the next; so up to the first byte that is no digit no carry arrives,
// and there bit 7 of x + 0x76 is set when x is 10 to 0x89, and bit 7 of x
// itself when x is from 0x80. The point ('.' ^ '0' = 0x1e, 0x94 with 0x76)
// carries nothing either, so after a point the first byte that is no digit
// is marked too. So no mask keeps every byte exact (x & 0x7f before the
// sum): only the bytes up to the first one that is no digit are read.
inline std::uint64_t nondigits(std::uint64_t x) {
    return ((x + 0x76 * ones) | x) & (0x80 * ones);
}

// digits_value returns the number that the n (1 to 8) low bytes of x write,
// each 0 to 9, the first byte the most significant digit.
inline std::uint32_t digits_value(std::uint64_t x, unsigned n) {
    // At most four digits, the common case (a temperature written with two
    // decimals or fewer, below 100 in magnitude), are joined in 32 bits: two
    // products, and masks that fit in an instruction, where the eight need
    // three products and two 64-bit masks. The four low bytes move to the
    // top of a 32-bit word, the bytes above them drop out; then the pairs,
    // then 100 p0 + p1, which the last shift leaves alone in the word.
    //
    // Both shifts are by 32 - 8 n and 64 - 8 n written as -8 n modulo the
    // word's width, which the processor's shift applies by itself (0 for
    // n = 4 or 8, where the digits fill the word). Marked likely, the four
    // digits' join is laid out in line, not behind a jump out and back.
    if (n <= 4) [[likely]] {
        auto y = static_cast<std::uint32_t>(x) << ((0 - 8 * n) & 31);
        y = (y * (10 * (1u << 8) + 1)) >> 8;
        return ((y & 0x00ff00ff) * (100 * (1u << 16) + 1)) >> 16;
    }
    // The digits move to the top bytes; the zero bytes below them act as
    // leading zeros of an eight-digit number d0..d7, d0 in the low byte.
    x <<= (0 - 8 * n) & 63;
    // Three products each join neighbours, the lower one the more
    // significant, and the shift drops the lower one's place: bytes 0, 2, 4,
    // 6 become the pairs 10 d0 + d1 ... 10 d6 + d7 (at most 99: no byte
    // carries into the next); then the 16-bit lanes 0 and 2, of the pairs
    // alone, the quadruples 100 p0 + p1 and 100 p2 + p3 (at most 9999); then
    // the high half, of the quadruples alone, 10^4 q0 + q1 < 2^32.
    constexpr std::uint64_t join_pairs = 10 * (std::uint64_t{1} << 8) + 1;
    constexpr std::uint64_t join_quads = 100 * (std::uint64_t{1} << 16) + 1;
    constexpr std::uint64_t join_halves = 10000 * (std::uint64_t{1} << 32) + 1;
    x = (x * join_pairs) >> 8;
    x = ((x & 0x00ff00ff00ff00ff) * join_quads) >> 16;
    return static_cast<std::uint32_t>(((x & 0x0000ffff0000ffff) * join_halves) >> 32);
}

// signed_pow10[k][negative] is 10^k, negated when negative: for k <= 10 an
// exact float, since 5^10 < 2^24. The sign rides on the power of ten, so
// that the one division or product gives the signed result: exact, since
// rounding to nearest is symmetric, and -0 for 0, with no branch on the
// sign, which half of the inputs would mispredict, and no product by ±1.
// Built from pow_table's floats; the users index the plain array through a
// reference, as they did before the table was generated: through
// pow_list's operator[], GCC 12 allocated read_block's registers worse.
inline constexpr auto signed_pow10_list = [] {
    pow_list<float[2], 11> t{};
    auto p = pow_table<float, 11>();
    for (int k = 0; k < 11; ++k) {
        t.v[k][0] = p[k];
        t.v[k][1] = -p[k];
    }
    return t;
}();
inline constexpr const float (&signed_pow10)[11][2] = signed_pow10_list.v;

} // namespace ctof

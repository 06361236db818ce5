// SPDX-License-Identifier: MIT
#include "text/bignum.hpp"

#include "lanes/pow10.hpp"

namespace ctof {

// Every caller keeps its values below 2^(32 × bignum_limbs) (see
// decimal_to_float.cpp), so a carry out of the top limb never occurs.

void big_set(bignum& b, std::uint64_t v) noexcept {
    b.size = 0;
    // Zero leaves no limbs, and the loop stops at the last nonzero word, so the top limb is never
    // 0: 2^32 gives limbs 0, 1.
    while (v != 0) {
        b.limb[b.size++] = static_cast<std::uint32_t>(v);
        v >>= 32;
    }
}

void big_muladd(bignum& b, std::uint32_t mul, std::uint32_t add) noexcept {
    std::uint64_t carry = add;
    for (int i = 0; i < b.size; ++i) {
        // At most (2^32 - 1)^2 + 2^32 - 1 < 2^64: the sum cannot wrap.
        std::uint64_t t = std::uint64_t{b.limb[i]} * mul + carry;
        b.limb[i] = static_cast<std::uint32_t>(t);
        carry = t >> 32;
    }
    // With b zero the loop is skipped and add alone becomes the limb. mul must not be 0, or zero
    // limbs would stay on top.
    if (carry != 0)
        b.limb[b.size++] = static_cast<std::uint32_t>(carry);
}

void big_mul_pow5(bignum& b, int k) noexcept {
    // 5^13 = 1220703125 is the largest power of five below 2^32.
    constexpr auto pow5 = pow_table<std::uint32_t, 14, true>();
    // For k = 30: 5^13 twice, then 5^4.
    for (; k >= 13; k -= 13)
        big_muladd(b, pow5[13], 0);
    if (k > 0)
        big_muladd(b, pow5[k], 0);
}

void big_shl(bignum& b, int k) noexcept {
    if (b.size == 0 || k == 0)
        return;
    int words = k / 32;
    int bits = k % 32;
    int top = b.size + words;
    // Whole-word shifts go apart, since a 32-bit word must not be shifted by 32 - 0.
    if (bits != 0) {
        std::uint32_t out = b.limb[b.size - 1] >> (32 - bits);
        if (out != 0)
            b.limb[top++] = out;
        // The shift is in place, so it runs from the top down, reading each limb before
        // overwriting it. 2^24 shifted by 40 has words 1, bits 8, out 1, and ends as limbs 0, 0,
        // 1.
        for (int i = b.size - 1; i > 0; --i)
            b.limb[i + words] = (b.limb[i] << bits) | (b.limb[i - 1] >> (32 - bits));
        b.limb[words] = b.limb[0] << bits;
    } else {
        for (int i = b.size - 1; i >= 0; --i)
            b.limb[i + words] = b.limb[i];
    }
    for (int i = 0; i < words; ++i)
        b.limb[i] = 0;
    b.size = top;
}

int big_cmp(const bignum& a, const bignum& b) noexcept {
    // More limbs means a greater value only because top limbs are nonzero.
    if (a.size != b.size)
        return a.size < b.size ? -1 : 1;
    for (int i = a.size - 1; i >= 0; --i)
        if (a.limb[i] != b.limb[i])
            return a.limb[i] < b.limb[i] ? -1 : 1;
    return 0;
}

} // namespace ctof

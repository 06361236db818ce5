// SPDX-License-Identifier: MIT
// The rarer roads of format_fixed6, out of line.
#include "answers/format_fixed6.hpp"

namespace ctof {
namespace fixed6 {
namespace {

// put_top writes c < 10^9, the most significant chunk of nine digits of an
// integer part, without leading zeros (one "0" for 0), and returns the end
// of its digits; the point after them is stored only when c < 1000. Each
// further group is stored where the point was. Inline: without the word GCC
// calls it from its two callers, which costs the road from 1000 to 2^23.
inline char* put_top(char* p, std::uint32_t c) noexcept {
    if (c < 1000)
        return put_lead(p, c);
    if (c < 1000000) {
        p = put_lead(p, c / 1000);
        put3(p, c % 1000);
        return p + 3;
    }
    p = put_lead(p, c / 1000000);
    put3(p, c / 1000 % 1000);
    put3(p + 3, c % 1000);
    return p + 6;
}

// put_chunk writes c < 10^9 as nine digits at p and returns their end; it
// stores one byte past that end.
char* put_chunk(char* p, std::uint32_t c) noexcept {
    put3(p, c / 1000000);
    put3(p + 3, c / 1000 % 1000);
    put3(p + 6, c % 1000);
    return p + 9;
}

// put_integer writes the integer m * 2^e, m < 2^24, 0 <= e <= 104, at p and
// returns the end of its digits; it stores up to three bytes past that end.
// The integer is cut into chunks of nine digits, least significant first;
// below 2^64 (e <= 40) that is plain uint64 division. Beyond, the integer is
// held in four 32-bit limbs, least significant first (m * 2^e < 2^128, as
// every finite float is below 2^128), and divided by 10^9 until it is zero;
// each step divides (remainder < 10^9 < 2^30) * 2^32 + limb < 2^62, so
// uint64 suffices. 2^128 < 10^39, so there are at most five chunks.
char* put_integer(char* p, std::uint32_t m, int e) noexcept {
    std::uint32_t chunk[5] = {};
    int n = 0;
    if (e <= 40) {
        std::uint64_t v = std::uint64_t{m} << e;
        do {
            chunk[n++] = static_cast<std::uint32_t>(v % 1000000000);
            v /= 1000000000;
        } while (v != 0);
    } else {
        std::uint32_t w[4] = {0, 0, 0, 0};
        // m << (e % 32) is below 2^55 and lands in limbs e / 32 and the
        // next one; when e / 32 == 3 its high half is zero, as the whole is
        // below 2^128.
        std::uint64_t s = std::uint64_t{m} << (e % 32);
        int i = e / 32;
        w[i] = static_cast<std::uint32_t>(s);
        if (i < 3)
            w[i + 1] = static_cast<std::uint32_t>(s >> 32);
        while ((w[0] | w[1] | w[2] | w[3]) != 0) {
            std::uint64_t r = 0;
            for (int j = 3; j >= 0; --j) {
                std::uint64_t cur = r << 32 | w[j];
                w[j] = static_cast<std::uint32_t>(cur / 1000000000);
                r = cur % 1000000000;
            }
            chunk[n++] = static_cast<std::uint32_t>(r);
        }
    }
    p = put_top(p, chunk[--n]);
    while (n > 0)
        p = put_chunk(p, chunk[--n]);
    return p;
}

} // namespace

} // namespace fixed6

char* format_fixed6(char* out, float value) noexcept {
    if (char* end = format_common(out, value))
        return end;
    // Decode; the sign, for -0.0 and tiny negatives that round to zero too:
    // they print "-0.000000", as std::to_chars writes them.
    std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    std::uint32_t field = detail::float_exp(bits);
    std::uint32_t fraction = detail::float_frac(bits);
    out = fixed6::put_sign(out, bits);
    // The road, the integer part and the six decimals, the print.
    if (fixed6::within(bits, 1000.0f, 0x1p23f)) {
        // After a carry the integer part is at most 2^23 < 10^9: one chunk,
        // of more than one group, so the point is stored after it.
        fixed6::parts v = fixed6::scaled_parts(std::fabs(value));
        char* p = fixed6::put_top(out, static_cast<std::uint32_t>(v.i));
        *p = '.';
        return fixed6::put_decimals(p + 1, v.d);
    }
    if (field == detail::float_exp_max) {
        std::memcpy(out, fraction == 0 ? "inf" : "nan", 3);
        return out + 3;
    }
    // |value| = m * 2^e. Subnormals and zeros: m = fraction and e the
    // exponent of field 1; normals: the hidden bit restored.
    constexpr int bias = detail::float_exp_bias + detail::float_frac_bits;
    std::uint32_t m = field == 0 ? fraction : fraction | detail::float_hidden_bit;
    int e = (field == 0 ? 1 : static_cast<int>(field)) - bias;
    if (e >= 0) {
        // Its text is up to fixed6_max bytes long and put_decimals stores
        // one byte past its end: the point and the zero decimals are copied
        // instead.
        char* p = fixed6::put_integer(out, m, e);
        std::memcpy(p, ".000000", 7);
        return p + 7;
    }
    // |value| < 2^-1: the value is m / 2^k, k = -e >= 25, so its six
    // decimals are m * 10^6 / 2^k rounded, at most 5 * 10^5, with no carry
    // into the integer part 0; m * 10^6 < 2^44 is exact.
    auto d = fixed6::round_shift(std::uint64_t{m} * 1000000, -e);
    return fixed6::put_decimals(fixed6::put_lead(out, 0) + 1, static_cast<std::uint32_t>(d));
}

} // namespace ctof

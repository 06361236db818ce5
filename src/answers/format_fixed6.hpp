// SPDX-License-Identifier: MIT
#pragma once

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <ctof/detail/float_fields.hpp>

namespace ctof {

// The longest text format_fixed6 writes: a sign, the 39 integer digits of the
// largest float, the point and six decimals.
inline constexpr std::size_t fixed6_max = 1 + 39 + 1 + 6;

// format_fixed6 writes value, widened exactly to double, in fixed notation
// with six digits after the point, rounded to nearest with exact halfway
// cases to even: the same bytes as std::to_chars(first, last, double(value),
// std::chars_format::fixed, 6) for every float, infinities and NaNs included.
// out must have room for fixed6_max bytes; bytes after the end of the text
// and within those fixed6_max may be overwritten. Returns the end of the text.
// Does not allocate, does not throw, writes no terminator.
char* format_fixed6(char* out, float value) noexcept;

// format_common writes value as format_fixed6 does and returns the end of
// the text when 2^-1 <= |value| < 1000, where the results of ordinary
// temperatures lie; for any other value it writes nothing and returns
// nullptr. Inline, for a loop that writes many results without a call.
inline char* format_common(char* out, float value) noexcept;

// The text is computed exactly, in integers, in four steps: decode the
// float's fields; choose the road by the magnitude; take the integer part and
// the six decimals of the value rounded to six decimals; print the sign, the
// integer part, the point and the decimals. The roads:
//
//  - 2^-1 <= |value| < 1000, the common road, inline (put_common), and from
//    1000 to below 2^23 the same split out of line (scaled_parts);
//  - |value| < 2^-1: the integer part is 0;
//  - |value| >= 2^23: the value is an integer, its decimals are zeros;
//  - the infinities and NaNs, written as words.
//
// Every rounding is round_shift's, once, and every road prints from the one
// digit table, with put_lead, put3 and put_decimals.
namespace fixed6 {

// round_shift returns n / 2^k rounded to nearest, exact halfway cases to
// even; n < 2^63, k >= 1.
//
// For k <= 63, write n = q * 2^k + r with r < 2^k. One is to be added to q
// exactly when r > 2^(k-1), or r == 2^(k-1) and q is odd; that is when r +
// 2^(k-1) - 1 + (q & 1) >= 2^k. That sum is below 2^(k+1), so (n + 2^(k-1) -
// 1 + (q & 1)) >> k is q plus that one, and n + 2^(k-1) < 2^63 + 2^62 does
// not overflow. For k >= 64, n < 2^63 <= 2^(k-1): the quotient is below one
// half, never a tie, and rounds to 0.
inline std::uint64_t round_shift(std::uint64_t n, int k) noexcept {
    if (k >= 64)
        return 0;
    std::uint64_t half = std::uint64_t{1} << (k - 1);
    return (n + half - 1 + (n >> k & 1)) >> k;
}

// The parts of a value rounded to six decimals: the integer part and the
// six decimals, d < 10^6.
struct parts {
    std::uint64_t i;
    std::uint32_t d;
};

// scaled_parts rounds magnitude, 2^-1 <= magnitude < 2^23, to six decimals.
//
// There magnitude is m * 2^e with m < 2^24 and e >= -24, so magnitude * 2^24
// is an integer x below 2^47: the product by a power of two is exact, in any
// rounding mode, and so is its conversion. The integer part i is converted
// apart, the two conversions in parallel, where taking it from x's high bits
// would wait for the product. With f = x mod 2^24, magnitude * 10^6 is i *
// 10^6 + f * 10^6 / 2^24, and as i * 10^6 is an even integer, rounding the
// sum to nearest, ties to even, is rounding f * 10^6 / 2^24 so; f * 10^6 <
// 2^44 is exact. The rounded decimals are at most 10^6, which carries into i:
// rarely, so a branch, not a select, lets the digits of i start before the
// decimals are rounded.
inline parts scaled_parts(float magnitude) noexcept {
    auto x = static_cast<std::uint64_t>(static_cast<std::int64_t>(magnitude * 0x1p24f));
    auto i = static_cast<std::uint64_t>(static_cast<std::int64_t>(magnitude));
    auto d = static_cast<std::uint32_t>(round_shift((x & 0xffffff) * 1000000, 24));
    if (d == 1000000) [[unlikely]] {
        ++i;
        d = 0;
    }
    return {i, d};
}

// The digit table: triples.t[v] holds v < 1000 in two forms. In w, the
// three digits of v as characters, leading zeros included, in bytes 0 to 2
// (the most significant in byte 0, which store stores first), and in byte 3
// the number of leading zeros to drop to write v without them, one digit
// kept for 0. In point, the digits of v without leading zeros, then the
// point, then zeros. Each group of three digits is then one load and one
// four-byte store, whose byte past the digits lands where the next store
// overwrites it, and the first group of a text comes with its point and its
// length in one load each.
struct digit_triple {
    std::uint32_t w;
    std::uint32_t point;
};

struct digit_triples {
    digit_triple t[1000];
};

constexpr digit_triples make_triples() {
    digit_triples t{};
    for (std::uint32_t v = 0; v < 1000; ++v) {
        std::uint32_t lead = v >= 100 ? 0 : v >= 10 ? 1 : 2;
        std::uint32_t w = (0x30 + v / 100) | (0x30 + v / 10 % 10) << 8 | (0x30 + v % 10) << 16;
        t.t[v].w = w | lead << 24;
        t.t[v].point = w >> 8 * lead | std::uint32_t{'.'} << 8 * (3 - lead);
    }
    return t;
}

inline constexpr digit_triples triples = make_triples();

// store writes the four bytes of w at p, the lowest byte first.
inline void store(char* p, std::uint32_t w) noexcept {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(p, &w, sizeof w);
    } else {
        for (std::size_t i = 0; i < sizeof w; ++i)
            p[i] = static_cast<char>(w >> 8 * i & 0xff);
    }
}

// put3 writes v < 1000 as exactly three digits at p, from the table's w;
// it stores one byte past them.
inline void put3(char* p, std::size_t v) noexcept {
    store(p, triples.t[v].w);
}

// put_lead writes v < 1000, the first group of an integer part, without
// leading zeros (one "0" for 0) at p, from the table's point form, and
// returns the end of its digits. It stores the point after them, which a
// text whose integer part has no further groups keeps, and up to two bytes
// past the point. (v is an index of the table, hence size_t.)
inline char* put_lead(char* p, std::size_t v) noexcept {
    store(p, triples.t[v].point);
    return p + 3 - (triples.t[v].w >> 24);
}

// put_decimals writes d < 10^6 as exactly six decimals at p and returns the
// end of the text; it stores one byte past that end. Two groups, split by
// one product: for d < 2^20, d * 1073742 / 2^30 exceeds d / 1000 by d *
// 0.176 / 2^30 < 0.0002, less than the 0.001 or more that d / 1000 stands
// below the next integer, so its floor is d / 1000.
inline char* put_decimals(char* p, std::uint32_t d) noexcept {
    auto hi = static_cast<std::uint32_t>(std::uint64_t{d} * 1073742 >> 30);
    put3(p, hi);
    put3(p + 3, d - hi * 1000);
    return p + 6;
}

// within tells whether the float of these bits has low <= |value| < high,
// for finite low <= high of one sign. Doubled, the bits of a float lose the
// sign, and those of the finite magnitudes stand in the order of the
// magnitudes, below those of the infinities and NaNs: one unsigned
// comparison tests the range, its doubling and subtraction one address
// computation on x86.
inline bool within(std::uint32_t bits, float low, float high) noexcept {
    std::uint32_t l = std::bit_cast<std::uint32_t>(low) << 1;
    std::uint32_t h = std::bit_cast<std::uint32_t>(high) << 1;
    return (bits << 1) - l < h - l;
}

// common tells whether the float of these bits takes the common road.
inline bool common(std::uint32_t bits) noexcept {
    return within(bits, 0x1p-1f, 1000.0f);
}

// put_sign writes the sign of the float of these bits at p, for every
// negative value, zero and NaN included, and returns its end. The '-' is
// stored in any case and kept only for a set sign bit, counted as 0 or 1;
// otherwise the first digit or letter overwrites it. No branch, as the sign
// of a stream of results is hard to predict.
inline char* put_sign(char* p, std::uint32_t bits) noexcept {
    *p = '-';
    return p + bits / detail::float_sign_bit;
}

// put_common writes magnitude, 2^-1 <= magnitude < 1000, at p. Its integer
// part is at most 999, one group, whose point put_lead stores: the float
// below 1000, 999.99993896484375, rounds to 999.999939, with no carry.
inline char* put_common(char* p, float magnitude) noexcept {
    parts v = scaled_parts(magnitude);
    return put_decimals(put_lead(p, static_cast<std::size_t>(v.i)) + 1, v.d);
}

} // namespace fixed6

inline char* format_common(char* out, float value) noexcept {
    std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    if (!fixed6::common(bits))
        return nullptr;
    return fixed6::put_common(fixed6::put_sign(out, bits), std::fabs(value));
}

} // namespace ctof

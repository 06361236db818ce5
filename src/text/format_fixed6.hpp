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
// nullptr. Inline, for a loop that writes many results: against a call of
// format_fixed6 for every result, script 225.8 against 233.7, typed 220.1
// against 228.0 (see below for what these figures are).
inline char* format_common(char* out, float value) noexcept;

// The text is computed exactly, in integers. A finite float is m * 2^e with
// m < 2^24 and -149 <= e <= 104, and three roads cover it:
//
//  - 2^-1 <= |value| < 2^23 (e from -24 to -1), where the typical results
//    lie: the value is x / 2^24 with x < 2^47, an integer part x >> 24 and a
//    fraction f / 2^24; the six decimals are f * 10^6 / 2^24 rounded
//    (short_parts; below 1000, inline: format_common);
//  - |value| < 2^-1 (e <= -25): the integer part is 0 and the six decimals
//    are m * 10^6 / 2^-e rounded, m * 10^6 < 2^44 being exact in uint64;
//  - |value| >= 2^23 (e >= 0): the value is an integer and its decimals are
//    all zero (put_integer).
//
// Every rounding is round_shift's, once, so the text is the exactly rounded
// decimal of the value, as std::to_chars writes it.
//
// Some tricks below cite what they buy, measured on bench/bench_format's
// three input sets (typical, large, random): this code and a copy changed in
// that one place, both built into one benchmark program (GCC 12, -O3), run
// with taskset -c 12 and --benchmark_repetitions=10
// --benchmark_enable_random_interleaving=true; medians, in millions of
// values a second, this code first. Others cite the instructions a number
// that callgrind counts for the program on bench/throughput.sh's two inputs
// (script, typed), startup cancelled by counting two lengths of input, this
// code first.
namespace fixed6 {

// round_shift returns n / 2^k rounded to nearest, exact halfway cases to
// even; n < 2^63, k >= 1.
//
// For k <= 63, write n = q * 2^k + r with r < 2^k. One is to be added to q
// exactly when r > 2^(k-1), or r == 2^(k-1) and q is odd; that is when
// r + 2^(k-1) - 1 + (q & 1) >= 2^k. That sum is below 2^(k+1), so
// (n + 2^(k-1) - 1 + (q & 1)) >> k is q plus that one, and n + 2^(k-1) <
// 2^63 + 2^62 does not overflow.
//
// For k >= 64, n < 2^63 <= 2^(k-1): the quotient is below one half, so it
// rounds to 0 and is never a tie.
inline std::uint64_t round_shift(std::uint64_t n, int k) noexcept {
    if (k >= 64)
        return 0;
    std::uint64_t half = std::uint64_t{1} << (k - 1);
    return (n + half - 1 + (n >> k & 1)) >> k;
}

// The digit table: triples.t[v] holds v < 1000 in two forms. In w, the
// three digits of v as characters, leading zeros included, in bytes 0 to 2
// (the most significant in byte 0, which store stores first), and in byte 3
// the number of leading zeros to drop to write v without them, one digit
// kept for 0. In point, the digits of v without leading zeros, then the
// point, then zeros. Each group of three digits is then one load and one
// four-byte store, whose bytes past the digits land where the next store
// overwrites them: against three-byte copies, typical 135 against 117, large
// 88 against 75. The count of leading zeros in byte 3 saves computing it:
// against two comparisons of v, typical 135 against 120, large 88 against
// 82. The point form saves shifting the digits down by the leading zeros
// and storing the point apart: script 213.0 against 216.0.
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

// put3 writes v < 1000 as exactly three digits at p; it stores one byte
// past them.
inline void put3(char* p, std::uint32_t v) noexcept {
    store(p, triples.t[v].w);
}

// put_lead_point writes v < 1000 without leading zeros (one "0" for 0) and
// the point at p and returns the end of the point; it stores up to two bytes
// past that end.
inline char* put_lead_point(char* p, std::size_t v) noexcept {
    store(p, triples.t[v].point);
    return p + 4 - (triples.t[v].w >> 24);
}

// put_decimals writes d < 10^6 as exactly six decimals at p and returns the
// end of the text; it stores one byte past that end.
//
// For d < 2^20, d * 1073742 / 2^30 exceeds d / 1000 by d * 0.176 / 2^30 <
// 0.0002, less than the 0.001 or more that d / 1000 stands below the next
// integer: its floor is d / 1000. One 64-bit product, against the 32-bit
// division by 1000: script 206.5 against 207.5.
inline char* put_decimals(char* p, std::uint32_t d) noexcept {
    std::uint64_t hi = std::uint64_t{d} * 1073742 >> 30;
    put3(p, static_cast<std::uint32_t>(hi));
    put3(p + 3, static_cast<std::uint32_t>(d - hi * 1000));
    return p + 6;
}

// short_parts rounds i + f / 2^24, i < 2^23, f < 2^24, to six decimals: it
// returns the integer part and the six decimals d of the rounded value.
//
// The value times 10^6 is i * 10^6 + f * 10^6 / 2^24, and f * 10^6 < 2^44.
// As i * 10^6 is even, rounding the sum to nearest, ties to even, is
// rounding f * 10^6 / 2^24 so. The rounded decimals are at most 10^6, and
// 10^6 carries into i; i < 2^23 < 10^7 (2^23 after a carry).
//
// The road below 2^-1 would give the same text here too: round_shift(m *
// 10^6, -e), then a division by 10^6 to split it. Taking the integer part
// from the bits instead pays: typical 135 against 108, large 88 against 69.
struct short_value {
    std::size_t i;
    std::uint32_t d;
};

inline short_value short_parts(std::size_t i, std::uint64_t f) noexcept {
    auto d = static_cast<std::uint32_t>(round_shift(f * 1000000, 24));
    if (d == 1000000) {
        ++i;
        d = 0;
    }
    return {i, d};
}

} // namespace fixed6

inline char* format_common(char* out, float value) noexcept {
    // Doubled, the bits of a float lose the sign, and those of the finite
    // magnitudes stand in the order of the magnitudes, below those of the
    // infinities and NaNs: one unsigned comparison tests 2^-1 <= |value| <
    // 1000 (against two comparisons of the magnitude: script 216.0 against
    // 218.1).
    std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    constexpr std::uint32_t low = std::bit_cast<std::uint32_t>(0x1p-1f) << 1;
    constexpr std::uint32_t high = std::bit_cast<std::uint32_t>(1000.0f) << 1;
    if ((bits << 1) - low >= high - low)
        return nullptr;
    // The sign: see format_fixed6.
    *out = '-';
    out += bits >> 31;
    // From 2^-1 up, the magnitude is m * 2^(field - 150) with m below 2^24
    // and field - 150 >= -24, so below 1000, |value| * 2^24 is an integer
    // below 2^34, exact in a float and converted exactly (fewer steps than
    // shifting the significand by the exponent field: script 225.8 against
    // 226.8); its fraction bits are those of the magnitude's fraction. The
    // integer part converted apart from it, in parallel, saves separating
    // it: script 207.5 against 209.5. A value below 1000 is at most
    // 999.999939 and rounds no higher, so its integer part stays below 1000.
    float magnitude = std::fabs(value);
    auto x = static_cast<std::uint64_t>(static_cast<std::int64_t>(magnitude * 0x1p24f));
    fixed6::short_value v = fixed6::short_parts(
        static_cast<std::size_t>(static_cast<std::int64_t>(magnitude)), x & 0xffffff);
    return fixed6::put_decimals(fixed6::put_lead_point(out, v.i), v.d);
}

} // namespace ctof

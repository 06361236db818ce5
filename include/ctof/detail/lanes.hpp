// SPDX-License-Identifier: MIT
#pragma once

#include <bit>
#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <ctof/detail/binary64.hpp>
#include <ctof/detail/float_fields.hpp>

// The batch call's lanes: binary64's steps on four inputs at once, written
// with the vector types of GCC and Clang (vector_size), which every target
// compiles, to its vector unit (SSE2, NEON, VSX, the s390x vectors) or to
// plain scalar code. Each lane takes IEEE operations of its own, the same as
// binary64's, so the lanes give binary64's bits wherever binary64 is used.
// Other compilers convert one input at a time, and so does any build where
// binary64 is not used (binary64_usable: excess precision, -ffast-math).
#if defined(__GNUC__) && defined(__has_builtin) && FLT_EVAL_METHOD == 0 && !defined(__FAST_MATH__)
#if __has_builtin(__builtin_convertvector) && __has_builtin(__builtin_shufflevector)
#define CTOF_LANES 1
#endif
#endif

namespace ctof::detail {

#ifdef CTOF_LANES

using lane_float = float __attribute__((vector_size(16)));
using lane_bits = std::uint32_t __attribute__((vector_size(16)));
using lane_int = std::int32_t __attribute__((vector_size(16)));
using lane_half = std::int16_t __attribute__((vector_size(16)));
using lane_double = double __attribute__((vector_size(32)));
using lane_double_bits = std::uint64_t __attribute__((vector_size(32)));

inline constexpr std::size_t lane_count = sizeof(lane_float) / sizeof(float);

// scaled_lanes returns q = (c * 9 + a) * 0.2 on each lane, rounded to 24 bits
// in its bits (round_bits) and converted to float, exactly; a's doubles are
// given by their high words, their low words zero. The four lanes' doubles
// are one vector of 32 bytes, which a wide unit (AVX) holds whole and a
// narrower one as two; it stays inside the function, so that no vector
// wider than 16 bytes is passed or returned and no call's ABI depends on
// the target's widest unit. The floats are converted lane by lane: GCC
// compiles __builtin_convertvector of them as two conversions of two, even
// where one instruction converts four (AVX), and this as the one; elsewhere
// both give the same code.
inline lane_float scaled_lanes(lane_float c, lane_bits a_high) noexcept {
    lane_double x = {c[0], c[1], c[2], c[3]};
    // a's doubles, its high words placed beside zeros: two interleavings.
    using half_double = double __attribute__((vector_size(16)));
    lane_bits zero{};
    lane_bits lo, hi;
    if constexpr (std::endian::native == std::endian::little) {
        lo = __builtin_shufflevector(zero, a_high, 0, 4, 1, 5);
        hi = __builtin_shufflevector(zero, a_high, 2, 6, 3, 7);
    } else {
        lo = __builtin_shufflevector(a_high, zero, 0, 4, 1, 5);
        hi = __builtin_shufflevector(a_high, zero, 2, 6, 3, 7);
    }
    auto al = reinterpret_cast<half_double>(lo);
    auto ah = reinterpret_cast<half_double>(hi);
    lane_double y = {al[0], al[1], ah[0], ah[1]};
    lane_double q = (x * 9.0 + y) * 0.2;
    lane_double_bits b = reinterpret_cast<lane_double_bits>(q);
    constexpr std::uint64_t tie_low = double_extra_half - 2;
    // round_bits, written out: a call would pass a vector of 32 bytes.
    b = (b + tie_low + ((b >> (double_extra_bits - 1)) & std::uint64_t{2})) & ~double_extra_mask;
    return __builtin_convertvector(reinterpret_cast<lane_double>(b), lane_float);
}

// The high word of the double 160; its low word is zero.
inline constexpr std::uint32_t double_160_high = 0x40640000;

// addend_high returns the high words of an addend a for the magnitude bits
// mag of c that binary64's proof allows: 160 below 168 * 2^40, then
// |c| * 2^-40 cut to its first 5 significant bits, none from 2^68 on. It
// works in the top 16 bits of each lane, where a float's exponent and first
// fraction bits lie as a double's lie in its high word, 3 bits further
// right: one shift and one addition rebias them; a maximum and a mask choose
// among the three, and the mask clears the bottom 16 bits.
inline lane_bits addend_high(lane_bits mag) noexcept {
    auto h = reinterpret_cast<lane_half>(mag);
    // Each constant in the top 16 bits of a lane, the bottom 16 bits below it.
    constexpr std::uint32_t rebias = std::uint32_t{double_exp_bias - float_exp_bias - 40} << 20;
    auto k = reinterpret_cast<lane_half>(lane_bits{} + rebias);
    auto low = reinterpret_cast<lane_half>(lane_bits{} + double_160_high);
    // 2^68's top 16 bits; -2^15 below, which no lane exceeds.
    auto top = reinterpret_cast<lane_half>(lane_bits{} + ((bits_2_68 & 0xffff0000u) | 0x8000u));
    lane_half s = (h >> 3) + k;
    s = s > low ? s : low;
    return reinterpret_cast<lane_bits>(s & (top > h));
}

// finite_lanes is binary64 on each lane of c for inputs whose results are
// all finite floats, |c| < first_overflow: the addend of each, and no input
// answered apart.
inline lane_float finite_lanes(lane_float c) noexcept {
    lane_bits mag = reinterpret_cast<lane_bits>(c) & ~float_sign_bit;
    return scaled_lanes(c, addend_high(mag));
}

// binary64_lanes is binary64 on each lane of c. The inputs answered apart
// take apart's bits, found with comparisons and from c's sign, which apart
// shows is f's; a NaN's bits already hold the infinity's exponent, so its
// quieted bits are the infinity's or'ed with its own and the quiet bit.
inline lane_float binary64_lanes(lane_float c) noexcept {
    auto u = reinterpret_cast<lane_bits>(c);
    auto mag = reinterpret_cast<lane_int>(u & ~float_sign_bit);
    auto f = reinterpret_cast<lane_bits>(finite_lanes(c));
    auto keep = reinterpret_cast<lane_bits>(mag < static_cast<std::int32_t>(first_overflow));
    auto nan = reinterpret_cast<lane_bits>(mag > static_cast<std::int32_t>(float_inf_bits));
    lane_bits out = (u & float_sign_bit) | float_inf_bits | (nan & (u | float_quiet_bit));
    return reinterpret_cast<lane_float>((f & keep) | (out & ~keep));
}

// ordinary_lanes is binary64_lanes for lanes that all hold everyday values,
// |c| < 2^48: the addend is 160, and every result a finite float.
inline lane_float ordinary_lanes(lane_float c) noexcept {
    return scaled_lanes(c, lane_bits{} + double_160_high);
}

inline lane_float load_lanes(const float* p) noexcept {
    lane_float x;
    std::memcpy(&x, p, sizeof x);
    return x;
}
inline void store_lanes(float* p, lane_float x) noexcept {
    std::memcpy(p, &x, sizeof x);
}

// A run of lanes whose inputs are all everyday values goes the short way,
// one whose results are all finite floats the finite lanes (most runs of
// random bit patterns: an input in 135 is beyond them, against one in
// three beyond the everyday values); a run is checked as a whole, so that
// the test costs little a lane and a run with one value of another kind (an
// outlier, a NaN) takes the general lanes at no more than that run's cost.
inline constexpr std::size_t run_lanes = 4;

// run_top returns, in the top 16 bits of its lanes, the largest of the top
// 16 bits of the magnitudes of the run at p (the bottom 16 bits of each
// lane hold no meaning): one maximum a vector, where a comparison and its
// folding took two. The top 16 bits hold the exponent and the first 7
// fraction bits, which place every input the bounds below need.
inline lane_half run_top(const float* p) noexcept {
    auto top_of = [p](std::size_t k) {
        auto mag = reinterpret_cast<lane_bits>(load_lanes(p + k * lane_count)) & ~float_sign_bit;
        return reinterpret_cast<lane_half>(mag);
    };
    lane_half top = top_of(0);
    // GCC at -O2 would keep a loop of three, with its counter and branch.
#pragma GCC unroll 4
    for (std::size_t k = 1; k < run_lanes; ++k) {
        lane_half h = top_of(k);
        top = top > h ? top : h;
    }
    return top;
}

// beyond returns whether top, run_top's, exceeds the top 16 bits bound in
// some lane: the bottom 16 bits of each lane are set to compare with
// 2^15 - 1, which nothing exceeds, and the lanes folded into two 64-bit
// halves, which every vector unit moves out cheaply.
inline bool beyond(lane_half top, std::uint32_t bound) noexcept {
    auto b = reinterpret_cast<lane_half>(lane_bits{} + ((bound << 16) | 0x7fffu));
    using lane_halves = std::uint64_t __attribute__((vector_size(16)));
    auto h = reinterpret_cast<lane_halves>(top > b);
    return (h[0] | h[1]) != 0;
}

// The top 16 bits of the magnitudes that bound the runs: a run of everyday
// values lies below 161 * 2^40 (the addend 160 holds below 2^48), and one
// of finite results below first_overflow with its bottom 16 bits cleared.
inline constexpr std::uint32_t top_ordinary = bits_160_2_40 >> 16;
inline constexpr std::uint32_t top_finite = (first_overflow >> 16) - 1;

// binary64_span converts in[0, n) into out[0, n), which is in itself or
// does not overlap it: each group of lanes is read before it is written.
// The last n % 4 inputs go one at a time, through one. Always inlined, into
// each of the batch call's ways (batch_ways.hpp), so that each compiles the
// lanes for its own unit; Clang inlines no more than one level of an
// [[gnu::flatten]] function's calls.
template <class One>
[[gnu::always_inline]] inline void binary64_span(const float* in, float* out, std::size_t n,
                                                 One one) noexcept {
    constexpr std::size_t run = run_lanes * lane_count;
    std::size_t i = 0;
    for (; i + run <= n; i += run) {
        lane_half top = run_top(in + i);
        if (!beyond(top, top_ordinary)) {
            for (std::size_t k = 0; k < run; k += lane_count)
                store_lanes(out + i + k, ordinary_lanes(load_lanes(in + i + k)));
        } else if (!beyond(top, top_finite)) {
            for (std::size_t k = 0; k < run; k += lane_count)
                store_lanes(out + i + k, finite_lanes(load_lanes(in + i + k)));
        } else {
            for (std::size_t k = 0; k < run; k += lane_count)
                store_lanes(out + i + k, binary64_lanes(load_lanes(in + i + k)));
        }
    }
    for (; i + lane_count <= n; i += lane_count)
        store_lanes(out + i, binary64_lanes(load_lanes(in + i)));
    for (; i < n; ++i)
        out[i] = one(in[i]);
}

#endif // CTOF_LANES

} // namespace ctof::detail

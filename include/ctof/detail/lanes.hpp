// SPDX-License-Identifier: MIT
#pragma once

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
using lane_double = double __attribute__((vector_size(32)));
using lane_double_bits = std::uint64_t __attribute__((vector_size(32)));

inline constexpr std::size_t lane_count = sizeof(lane_float) / sizeof(float);

// scaled_lanes returns q = (c * 9 + a) * 0.2 on each lane, rounded to 24 bits
// in its bits (round_bits) and converted to float, exactly. The four
// lanes' doubles are one vector of 32 bytes, which a wide unit (AVX)
// holds whole and a narrower one as two; it stays inside the function, so
// that no vector wider than 16 bytes is passed or returned and no call's
// ABI depends on the target's widest unit. The floats are converted lane
// by lane: GCC compiles __builtin_convertvector of them as two conversions
// of two, even where one instruction converts four (AVX), and this as the
// one; elsewhere both give the same code.
inline lane_float scaled_lanes(lane_float c, lane_float a) noexcept {
    lane_double x = {c[0], c[1], c[2], c[3]};
    lane_double y = {a[0], a[1], a[2], a[3]};
    lane_double q = (x * 9.0 + y) * 0.2;
    lane_double_bits b = reinterpret_cast<lane_double_bits>(q);
    constexpr std::uint64_t tie_low = double_extra_half - 2;
    // round_bits, written out: a call would pass a vector of 32 bytes.
    b = (b + tie_low + ((b >> (double_extra_bits - 1)) & std::uint64_t{2})) & ~double_extra_mask;
    return __builtin_convertvector(reinterpret_cast<lane_double>(b), lane_float);
}

// finite_lanes is binary64 on each lane of c for inputs whose results are
// all finite floats, |c| < first_overflow: the addend of each, and no input
// answered apart.
inline lane_float finite_lanes(lane_float c) noexcept {
    lane_bits mag = reinterpret_cast<lane_bits>(c) & ~float_sign_bit;
    return scaled_lanes(c, reinterpret_cast<lane_float>(addend_bits(mag)));
}

// binary64_lanes is binary64 on each lane of c.
inline lane_float binary64_lanes(lane_float c) noexcept {
    auto u = reinterpret_cast<lane_bits>(c);
    lane_bits mag = u & ~float_sign_bit;
    auto f = reinterpret_cast<lane_bits>(finite_lanes(c));
    lane_bits keep = below(mag, lane_bits{} + first_overflow);
    return reinterpret_cast<lane_float>((f & keep) | (apart(u, mag, f) & ~keep));
}

// ordinary_lanes is binary64_lanes for lanes that all hold everyday values,
// |c| <= 160 * 2^40: the addend is 160, and every result a finite float.
inline lane_float ordinary_lanes(lane_float c) noexcept {
    return scaled_lanes(c, lane_float{} + 160.0f);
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

// A run's magnitude bits, lane by lane: read once, tested against each
// bound in turn. The loops over a run are unrolled by hand's request: GCC
// at -O2 keeps them as loops of four, with their counter and branch.
struct run_mags {
    lane_int lanes[run_lanes];
};

inline run_mags load_mags(const float* p) noexcept {
    run_mags m;
#pragma GCC unroll 4
    for (std::size_t k = 0; k < run_lanes; ++k)
        m.lanes[k] = reinterpret_cast<lane_int>(
            reinterpret_cast<lane_bits>(load_lanes(p + k * lane_count)) & ~float_sign_bit);
    return m;
}

// beyond returns whether a lane of the run holds magnitude bits above
// bound: the lanes' comparisons folded into two 64-bit halves, which every
// vector unit moves out cheaply.
inline bool beyond(const run_mags& m, std::uint32_t bound) noexcept {
    lane_int over{};
#pragma GCC unroll 4
    for (std::size_t k = 0; k < run_lanes; ++k)
        over |= m.lanes[k] > static_cast<std::int32_t>(bound);
    using lane_halves = std::uint64_t __attribute__((vector_size(16)));
    auto h = reinterpret_cast<lane_halves>(over);
    return (h[0] | h[1]) != 0;
}

// binary64_span converts in[0, n) into out[0, n), which is in itself or
// does not overlap it: each group of lanes is read before it is written.
// The last n % 4 inputs go one at a time, through one. Always inlined, into
// the batch call, its one caller: a caller compiled for a wider unit (AVX2)
// that inlines the batch call then compiles its lanes too; Clang inlines
// no more than one level of an [[gnu::flatten]] function's calls.
template <class One>
[[gnu::always_inline]] inline void binary64_span(const float* in, float* out, std::size_t n,
                                                 One one) noexcept {
    constexpr std::size_t run = run_lanes * lane_count;
    std::size_t i = 0;
    for (; i + run <= n; i += run) {
        run_mags mags = load_mags(in + i);
        if (!beyond(mags, bits_160_2_40)) {
            for (std::size_t k = 0; k < run; k += lane_count)
                store_lanes(out + i + k, ordinary_lanes(load_lanes(in + i + k)));
        } else if (!beyond(mags, first_overflow - 1)) {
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

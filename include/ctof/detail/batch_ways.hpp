// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

#include <ctof/detail/binary64.hpp>
#include <ctof/detail/lanes.hpp>

// The ways the batch call may take: the lanes compiled for the caller's
// target, and on x86-64 built for less than AVX2 (as distributions build),
// the same lanes compiled for AVX2 as well, taken where the processor has
// it. There a lane group's four doubles fill one 32-byte register, where
// SSE2 needs two for each operation. Both ways take the same IEEE
// operations on each lane, and give the same bits.
//
// Not on Windows, where GCC does not align the stack to the 32 bytes that
// its spills of these vectors assume (GCC bug 54412). A target that has
// AVX2 already compiles the first way for it, and needs no second.
#if defined(CTOF_LANES) && defined(__x86_64__) && !defined(__AVX2__) && !defined(_WIN32)
#if __has_builtin(__builtin_cpu_supports)
#define CTOF_LANES_AVX2 1
#endif
#endif

namespace ctof::detail {

#ifdef CTOF_LANES

// batch_lanes converts in[0, n) into out[0, n) with the lanes compiled for
// the caller's target; out is in itself or does not overlap it. Always
// inlined, as binary64_span is: a caller compiled for a wider unit then
// compiles the lanes for it too.
[[gnu::always_inline]] inline void batch_lanes(const float* in, float* out,
                                               std::size_t n) noexcept {
    binary64_span(in, out, n, [](float c) { return binary64(c); });
}

#ifdef CTOF_LANES_AVX2
// batch_lanes_avx2 is batch_lanes compiled for AVX2: only where the
// processor has it. The lanes' inline functions are inlined into it, and so
// compiled for AVX2 too.
[[gnu::target("avx2")]] inline void batch_lanes_avx2(const float* in, float* out,
                                                     std::size_t n) noexcept {
    batch_lanes(in, out, n);
}

// avx2_at_hand tells whether the processor has AVX2 and its system keeps
// the 32-byte registers: one load and test of the description that the
// compiler's runtime library sets up at start-up. Before that (from a
// static initialiser run before its own) it says no, and the batch call
// takes the other way, to the same bits.
inline bool avx2_at_hand() noexcept {
    return __builtin_cpu_supports("avx2") != 0;
}
#endif

// batch converts as batch_lanes does, by the widest way the processor has.
inline void batch(const float* in, float* out, std::size_t n) noexcept {
#ifdef CTOF_LANES_AVX2
    if (avx2_at_hand()) {
        batch_lanes_avx2(in, out, n);
        return;
    }
#endif
    batch_lanes(in, out, n);
}

#endif // CTOF_LANES

} // namespace ctof::detail

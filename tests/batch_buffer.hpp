// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

#include <ctof/fahrenheit.hpp>

using span_conversion = void (*)(std::span<const float>, std::span<float>);

inline void batch_call(std::span<const float> in, std::span<float> out) {
    ctof::to_fahrenheit(in, out);
}

#ifdef CTOF_LANES_AVX2
// The batch call's lanes compiled for the target, the way it takes where it
// does not choose AVX2: where it does (batch_takes_avx2), a sweep checks
// this way too.
inline void target_lanes(std::span<const float> in, std::span<float> out) {
    ctof::detail::batch_lanes(in.data(), out.data(), in.size());
}
#endif

inline bool batch_takes_avx2() {
#ifdef CTOF_LANES_AVX2
    return ctof::detail::avx2_at_hand();
#else
    return false;
#endif
}

// batch_buffer lets a sweep that visits one input at a time check a
// conversion of spans, the batch call unless another is named: add keeps
// each input with the bits it must give, and once size inputs are kept,
// converts them all at once and reports each input whose bits differ. A
// sweep's inputs come in order, so a buffer holds runs of neighbouring bit
// patterns, as a caller's table of temperatures would. flush converts what
// is kept; call it before reading a buffer's findings.
template <span_conversion convert = batch_call>
struct batch_buffer {
    static constexpr std::size_t size = 1024;
    std::array<float, size> in{};
    std::array<std::uint32_t, size> want{};
    std::size_t kept = 0;

    // differ(input, got, want) for each input whose bits differ.
    template <class Differ>
    void add(std::uint32_t input, std::uint32_t want_bits, Differ differ) {
        in[kept] = std::bit_cast<float>(input);
        want[kept] = want_bits;
        if (++kept == size)
            flush(differ);
    }

    template <class Differ>
    void flush(Differ differ) {
        std::array<float, size> out;
        convert(std::span<const float>(in.data(), kept), std::span<float>(out.data(), kept));
        for (std::size_t i = 0; i < kept; ++i) {
            auto got = std::bit_cast<std::uint32_t>(out[i]);
            if (got != want[i])
                differ(std::bit_cast<std::uint32_t>(in[i]), got, want[i]);
        }
        kept = 0;
    }
};

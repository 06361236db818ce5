// SPDX-License-Identifier: MIT
#pragma once

// The conversion needs C++20 (std::bit_cast, std::is_constant_evaluated):
// say so once, instead of a page of errors from what follows. MSVC sets
// __cplusplus to 199711L unless asked otherwise, and gives the standard in
// _MSVC_LANG.
#if (defined(_MSVC_LANG) ? _MSVC_LANG : __cplusplus) < 202002L
#error "ctof needs C++20: compile with -std=c++20 (MSVC: /std:c++20) or later"
#else

#include <ctof/version.hpp>

#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

#include <ctof/detail/batch_ways.hpp>
#include <ctof/detail/binary64.hpp>
#include <ctof/detail/exact.hpp>
#include <ctof/detail/lanes.hpp>

namespace ctof {

// to_fahrenheit returns the Fahrenheit value of a Celsius temperature by the
// one rule of this program: widen ctemp to the x87 extended format (64-bit
// significand), multiply by 9 (exact), divide by 5 rounding to nearest, add 32
// rounding to nearest, and round the sum once to single precision, ties to
// even. The result has the same bits on every platform and compiler, at
// compile time and at run time, whatever its long double, the precision
// control of its floating-point unit or the rounding mode in force.
// Infinities give the same infinity, a NaN gives the bits the x87 unit
// gives it (its sign and payload, the top fraction bit set: the same on
// every platform, a signalling NaN where NaNs are encoded the other way, as
// on MIPS and hppa), subnormal inputs follow the same rule (they give 32),
// and a sum beyond the single-precision range gives the signed infinity. Pure: keeps
// no state, does not allocate, does not throw. It takes one branch that
// everyday values predict; a loop of calls is faster as one batch call.
//
// detail::exact carries out the steps in integers; it runs in a constant
// expression, and wherever binary64 arithmetic is not evaluated as written.
// detail::binary64 reaches the same bits with a few binary64 operations and
// a rounding in the bits. Each states its proof; the exhaustive tests
// compare them, and the x87 unit, on all 2^32 inputs.
constexpr float to_fahrenheit(float ctemp) noexcept {
    if (!std::is_constant_evaluated() && detail::binary64_usable)
        return detail::binary64(ctemp);
    return std::bit_cast<float>(detail::exact(std::bit_cast<std::uint32_t>(ctemp)));
}

// to_fahrenheit(in, out) stores to_fahrenheit(in[i]) in out[i] for every i
// below in.size(): the same bits, at compile time and at run time. out must
// hold at least in.size() values (asserted); where it holds fewer, only
// out.size() values are converted, so nothing is written beyond it. out may
// be in itself (the same data), or must not overlap it. Where GCC or Clang
// compiles it with binary64 arithmetic, it converts four values at a time
// in the target's vector registers, with no branch on the values but two
// for each run of sixteen, that take a shorter way when they are all
// everyday values, or all have finite results. On x86-64 built for less
// than AVX2, it takes the same lanes compiled for AVX2 where the processor
// has it (batch_ways.hpp).
constexpr void to_fahrenheit(std::span<const float> in, std::span<float> out) noexcept {
    assert(out.size() >= in.size());
    std::size_t n = in.size() < out.size() ? in.size() : out.size();
#ifdef CTOF_LANES
    if (!std::is_constant_evaluated() && detail::binary64_usable) {
        detail::batch(in.data(), out.data(), n);
        return;
    }
#endif
    for (std::size_t i = 0; i < n; ++i)
        out[i] = to_fahrenheit(in[i]);
}

} // namespace ctof

#endif // C++20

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
#include <cstdint>
#include <type_traits>

#include <ctof/detail/binary64.hpp>
#include <ctof/detail/exact.hpp>

namespace ctof {

// to_fahrenheit returns the Fahrenheit value of a Celsius temperature by the
// one rule of this program: widen ctemp to the x87 extended format (64-bit
// significand), multiply by 9 (exact), divide by 5 rounding to nearest, add 32
// rounding to nearest, and round the sum once to single precision, ties to
// even. The result has the same bits on every platform and compiler, at
// compile time and at run time, whatever its long double, the precision
// control of its floating-point unit or the rounding mode in force.
// Infinities give the same infinity, a NaN the x87 unit's bits everywhere
// (quiet bit set), subnormals follow the same rule (they give 32), and a sum
// beyond the single-precision range gives the signed infinity. Pure: keeps
// no state, does not allocate, does not throw, and takes no branch that
// depends on ctemp where binary64 arithmetic is at hand.
//
// detail::exact carries out the steps in integers; it runs in a constant
// expression, and wherever binary64 arithmetic is not evaluated as written.
// detail::binary64 reaches the same bits with a few binary64 operations and
// a rounding in the bits. Each states its proof; the exhaustive tests
// compare them, and the x87 unit, on all 2^32 inputs.
constexpr float to_fahrenheit(float ctemp) noexcept {
    if (!std::is_constant_evaluated() && detail::binary64_usable)
        return std::bit_cast<float>(detail::binary64(ctemp));
    return std::bit_cast<float>(detail::exact(std::bit_cast<std::uint32_t>(ctemp)));
}

} // namespace ctof

#endif // C++20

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

#include <ctof/detail/estimate.hpp>
#include <ctof/detail/exact.hpp>

namespace ctof {

// to_fahrenheit returns the Fahrenheit value of a Celsius temperature by the
// one rule of this program: widen ctemp to the x87 extended format (64-bit
// significand), multiply by 9 (exact), divide by 5 rounding to nearest, add 32
// rounding to nearest, and round the sum once to single precision, ties to
// even. The result has the same bits on every platform and compiler, at
// compile time and at run time, whatever its long double, the precision
// control of its floating-point unit or the rounding mode in force: the
// steps are carried out in integer arithmetic, and the binary64 shortcut is
// proven in every rounding mode. Infinities give the same infinity, a NaN gives the
// quiet NaN the x87 unit would, subnormal inputs follow the same rule (they
// give 32), and a sum beyond the single-precision range gives the signed
// infinity. Pure: keeps no state, does not allocate, does not throw.
//
// Two paths compute it. detail::exact follows the steps one by one in
// integers, each exact up to the one rounding it names; it decides every
// input, on every platform, and it alone runs in a constant expression.
// At run time detail::estimate, a binary64 computation with a proven error
// bound, first decides almost every ordinary temperature at a fraction of
// the cost and hands the rest to exact: ties and sums near one, sums near
// zero, and sums near or beyond the ends of the float range or not finite. The two agree on
// every input; the exhaustive tests check it for all 2^32.
constexpr float to_fahrenheit(float ctemp) noexcept {
    float f = 0;
    if (!std::is_constant_evaluated() && detail::binary64_estimate && detail::estimate(ctemp, f))
        return f;
    return std::bit_cast<float>(detail::exact(std::bit_cast<std::uint32_t>(ctemp)));
}

} // namespace ctof

#endif // C++20

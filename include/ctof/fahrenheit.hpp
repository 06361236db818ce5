#pragma once

namespace ctof {

// to_fahrenheit returns the Fahrenheit value of a Celsius temperature by the
// one rule of this program: widen ctemp to the x87 extended format (64-bit
// significand), multiply by 9 (exact), divide by 5 rounding to nearest, add 32
// rounding to nearest, and round the sum once to single precision, ties to
// even. The result has the same bits on every platform and compiler, whatever
// its long double or floating-point control: the steps are carried out in
// integer arithmetic. Infinities give the same infinity, a NaN gives the quiet
// NaN the x87 unit would, subnormal inputs follow the same rule (they give
// 32), and a sum beyond the single-precision range gives the signed infinity.
// Pure: keeps no state, does not allocate, does not throw.
float to_fahrenheit(float ctemp) noexcept;

} // namespace ctof

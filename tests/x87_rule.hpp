// SPDX-License-Identifier: MIT
#pragma once

// The rule as one expression in long double: multiply by 9, divide by 5,
// add 32, round once to single precision. Where long double is the x87
// extended format (LDBL_MANT_DIG == 64: GCC and Clang on x86), computed by
// the x87 unit with its default 64-bit precision control and rounding to
// nearest, it is the reference that to_fahrenheit reproduces bit for bit.
// Elsewhere it is the same steps in another format, and gives other bits for
// some inputs.
inline float x87_fahrenheit(float c) {
    return static_cast<float>((static_cast<long double>(c) * 9.0L) / 5.0L + 32.0L);
}

// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "text/decimal.hpp"

namespace ctof {

// The exact conversions: the float nearest to a decimal value, ties to even,
// decided by comparing the value with the midpoints between floats in exact
// integer arithmetic, whatever the number of digits. Beyond the largest float
// they give the infinity of the value's sign. Neither allocates or throws.

// decimal_to_float converts the value that dec holds, negated when negative.
// May append the sticky digit to dec.
float decimal_to_float(decimal& dec, bool negative) noexcept;

// word_to_float converts w × 10^e10, negated when negative, for any e10 with
// |e10| <= 2 × decimal_exp_max.
float word_to_float(std::uint64_t w, std::int64_t e10, bool negative) noexcept;

} // namespace ctof

// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

#include "io/output.hpp"

namespace ctof {

// The dialogue's texts. The prompt's words, spelling included, stay exactly
// as they are: scripts that drive ctof match them.
inline constexpr std::string_view prompt = "\nType temperature in degrees centrigrade:";
inline constexpr std::string_view result = "The temperature in degrees fahrenheit is ";

// write_answers writes into out the answers to the Fahrenheit values f[0,
// n), 0 < n <= block_max: each the result text, the value with six decimals
// and the next prompt. It stops before the first value that has no result to
// show, an infinite one (the range rule: a Celsius value beyond the floats,
// or one whose Fahrenheit value is), and returns how many it wrote; -1 if
// out failed (or a write was cut short by an interrupt: see drain).
int write_answers(output& out, const float* f, int n) noexcept;

} // namespace ctof

// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <array>
#include <string_view>

#include "answers/format_fixed6.hpp"
#include "io/output.hpp"

namespace ctof {

// The dialogue's texts. The prompt's words, spelling included, stay exactly
// as they are: scripts that drive ctof match them.
inline constexpr std::string_view prompt = "\nType temperature in degrees centrigrade:";
inline constexpr std::string_view result = "The temperature in degrees fahrenheit is ";

// Between two results stand the prompt and the next result text, written as
// one piece: a block's answers are written as its first result text, then
// each result followed by between, and the last result text, written ahead,
// is dropped.
inline constexpr auto between = [] {
    std::array<char, prompt.size() + result.size()> text{};
    std::copy(prompt.begin(), prompt.end(), text.begin());
    std::copy(result.begin(), result.end(), text.begin() + prompt.size());
    return text;
}();

// The most an answer takes: the result text, the value with six decimals and
// the next prompt.
inline constexpr std::size_t answer_max = result.size() + fixed6_max + prompt.size();

// write_answers writes into out the answers to the Fahrenheit values f[0,
// n), 0 < n <= block_max: each the result text, the value with six decimals
// and the next prompt. It stops before the first value that has no result to
// show, an infinite one (the range rule: a Celsius value beyond the floats,
// or one whose Fahrenheit value is), and returns how many it wrote; -1 if
// out failed (or a write was cut short by an interrupt: see drain).
int write_answers(output& out, const float* f, int n) noexcept;

} // namespace ctof

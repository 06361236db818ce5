// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

namespace ctof {

// The longest text format_fixed6 writes: a sign, the 39 integer digits of the
// largest float, the point and six decimals.
inline constexpr std::size_t fixed6_max = 1 + 39 + 1 + 6;

// format_fixed6 writes value, widened exactly to double, in fixed notation
// with six digits after the point, rounded to nearest with exact halfway
// cases to even: the same bytes as std::to_chars(first, last, double(value),
// std::chars_format::fixed, 6) for every float, infinities and NaNs included.
// out must have room for fixed6_max bytes; bytes after the end of the text
// and within those fixed6_max may be overwritten. Returns the end of the text.
// Does not allocate, does not throw, writes no terminator.
char* format_fixed6(char* out, float value) noexcept;

} // namespace ctof

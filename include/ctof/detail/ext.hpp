#pragma once

#include <cstdint>

namespace ctof::detail {

// A magnitude sig * 2^exp, the intermediate value of the conversion's
// phases; sig is in [2^63, 2^64), the 64-bit significand of the extended
// format, wherever a phase says "normalised".
struct ext {
    std::uint64_t sig;
    int exp;
};

} // namespace ctof::detail

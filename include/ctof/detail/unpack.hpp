// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include <ctof/detail/float_fields.hpp>

namespace ctof::detail {

// The input's bits taken apart: the fields of a normal float, and the result
// of an infinity or a NaN, which the rule passes through.

// A finite nonzero float (-1)^neg * sig * 2^exp.
struct unpacked {
    bool neg;
    std::uint32_t sig;
    int exp;
};

// unpack returns the sign, the 24-bit significand (leading 1 restored, in
// [2^23, 2^24)) and the exponent of a normal float's bits u, biased
// exponent 1 to 254; exp is then in [-149, 104].
constexpr unpacked unpack(std::uint32_t u) noexcept {
    return {float_sign(u), float_frac(u) | float_hidden_bit,
            static_cast<int>(float_exp(u)) - float_exp_bias - float_frac_bits};
}

// nonfinite returns the result for the bits u of an infinity or a NaN (biased
// exponent 255): an infinity is returned as it is; a NaN keeps its sign and
// payload and gets the quiet bit, as the extended format's arithmetic gives
// it (a signalling NaN is quieted when it is widened; a quiet one passes
// through the three operations and narrows back to its own bits).
constexpr std::uint32_t nonfinite(std::uint32_t u) noexcept {
    return float_frac(u) != 0 ? u | float_quiet_bit : u;
}

} // namespace ctof::detail

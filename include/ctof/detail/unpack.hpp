#pragma once

#include <cstdint>

#include <ctof/detail/float_fields.hpp>

namespace ctof::detail {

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

} // namespace ctof::detail

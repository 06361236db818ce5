// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include <ctof/detail/extended.hpp>
#include <ctof/detail/float_fields.hpp>

namespace ctof::detail {

// round_pack returns the float bits of (-1)^neg * s, s normalised, rounded to
// 24 bits, ties to even, or the signed infinity beyond the float range. It
// is the one rounding to single precision of every finite result. s must be
// at least 2^-126 (add32 gives at least 2^-23), so
// the result is never subnormal or zero. A significand that rounds up to
// 2^24 carries into the exponent by the addition in float_pack, and into the
// infinity from the largest exponent.
constexpr std::uint32_t round_pack(bool neg, ext s) noexcept {
    constexpr int cut = 64 - (float_frac_bits + 1); // the 40 bits rounded off
    std::uint64_t keep = s.sig >> cut;
    std::uint64_t rest = s.sig & ((std::uint64_t{1} << cut) - 1);
    // rest + 2^39 - 1 + (keep & 1) reaches 2^40 iff rest > 2^39, or
    // rest = 2^39 and keep is odd.
    keep += (rest + ((std::uint64_t{1} << (cut - 1)) - 1) + (keep & 1)) >> cut;
    // keep * 2^(s.exp + 40), keep in [2^23, 2^24]: the value's biased
    // exponent is s.exp + 63 + 127.
    int biased = s.exp + 63 + float_exp_bias;
    if (biased >= static_cast<int>(float_exp_max))
        return float_pack(neg, float_exp_max, 0);
    return float_pack(neg, static_cast<std::uint32_t>(biased - 1),
                      static_cast<std::uint32_t>(keep));
}

} // namespace ctof::detail

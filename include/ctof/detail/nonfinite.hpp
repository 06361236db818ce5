#pragma once

#include <cstdint>

#include <ctof/detail/float_fields.hpp>

namespace ctof::detail {

// nonfinite returns the result for the bits u of an infinity or a NaN (biased
// exponent 255): an infinity is returned as it is; a NaN keeps its sign and
// payload and gets the quiet bit, as the extended format's arithmetic gives
// it (a signalling NaN is quieted when it is widened; a quiet one passes
// through the three operations and narrows back to its own bits).
constexpr std::uint32_t nonfinite(std::uint32_t u) noexcept {
    return float_frac(u) != 0 ? u | float_quiet_bit : u;
}

} // namespace ctof::detail

// SPDX-License-Identifier: MIT
#include "convert/convert_block.hpp"

#include <ctof/fahrenheit.hpp>

#include "unit/vector_unit.hpp"

namespace ctof {

namespace {

// convert_with is the library's batch call without its own choice of unit:
// its lanes, which each way compiles for its own unit (the program chooses
// once, at start-up, as every stage does); one at a time where the library
// has no lanes (the x87 unit's excess precision).
[[gnu::always_inline]] inline void convert_with(std::span<const float> in,
                                                std::span<float> out) noexcept {
#ifdef CTOF_LANES
    if (detail::binary64_usable) {
        detail::batch_lanes(in.data(), out.data(), in.size() < out.size() ? in.size() : out.size());
        return;
    }
#endif
    to_fahrenheit(in, out);
}

} // namespace

// flatten: the lanes' inline functions are compiled into each way, so that
// the wide way's lanes are AVX2 code and not calls to the baseline's copies
// of them.
[[gnu::flatten]] void convert_block_narrow(std::span<const float> in,
                                           std::span<float> out) noexcept {
    convert_with(in, out);
}

#if CTOF_WIDE_WAY
CTOF_WIDE_TARGET [[gnu::flatten]] void convert_block_wide(std::span<const float> in,
                                                          std::span<float> out) noexcept {
    convert_with(in, out);
}
#else
void convert_block_wide(std::span<const float> in, std::span<float> out) noexcept {
    convert_block_narrow(in, out);
}
#endif

namespace {

using convert_way = void (*)(std::span<const float>, std::span<float>) noexcept;

// The way is chosen once, at start-up.
const convert_way chosen_way = wide_lanes_at_hand() ? convert_block_wide : convert_block_narrow;

} // namespace

void convert_block(std::span<const float> in, std::span<float> out) noexcept {
    chosen_way(in, out);
}

} // namespace ctof

// SPDX-License-Identifier: MIT
#pragma once

#include <span>

namespace ctof {

// convert_block stores the Fahrenheit value of in[i] in out[i] for every i
// below in.size(): the library's batch call, to_fahrenheit(in, out), with
// its promises (out holds at least in.size() values, and is in itself or
// does not overlap it) and its bits, compiled for the widest vector unit
// the processor has.
void convert_block(std::span<const float> in, std::span<float> out) noexcept;

// The ways that convert_block may take, which the tests call each: narrow,
// the batch call's lanes compiled for the target's baseline; wide, compiled for
// AVX2 where the processor has it (wide_lanes_at_hand tells; elsewhere it
// is the narrow way). convert_block takes the wide way where it is at
// hand, chosen once at start-up, as read_plain does.
void convert_block_narrow(std::span<const float> in, std::span<float> out) noexcept;
void convert_block_wide(std::span<const float> in, std::span<float> out) noexcept;

} // namespace ctof

// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>

namespace ctof {

// The bytes of a text that a message shows, at most.
inline constexpr std::size_t shown_max = 40;

// The first bytes of a text, raw, for a message to show.
struct shown_text {
    char bytes[shown_max];
    std::uint8_t size; // bytes used
    bool longer;       // the text went on past these bytes
};

} // namespace ctof

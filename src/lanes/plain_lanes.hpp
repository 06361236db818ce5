// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "unit/vector_unit.hpp"

namespace ctof {

// The lanes read the common line: one plain number and its line feed. A
// plain number is an optional sign, then digits with at most one point, one
// digit at least, and nothing else: eight bytes at most before the line
// feed, and its digits w below 2^24, an exact float. Its value is
// w / 10^frac for the frac digits after the point (10^frac, up to 10^7, an
// exact float): one float division, correctly rounded, ties to even, which
// is the nearest float to the number, as the general reading gives it. Any
// other line the lanes decline, for the general scanner.

// The lines that read_plain reads at most in one call, and the most it reads
// in one step.
inline constexpr int plain_max = 128;
inline constexpr int lanes_max = 8;

// read_plain reads lines of the bytes at p: the first from offset first,
// ending at the offset ends[0] (its line feed's place, as the index gives
// it), each next one from the byte after the last one's line feed to the
// next of ends[0..count). It writes each one's value into values[i], up to
// the first line that is no plain number, and returns that line's index,
// count when every line is plain. It loads the eight bytes before each line
// feed, which must lie from lo on (the buffer's start): when the first
// line's do not, it declines that line. The wide way tells a line's bytes
// from those before it by the line feed before it, and so declines a first
// line that does not start after one too (the scanner reads it).
int read_plain(const unsigned char* p, std::uint32_t first, const std::uint32_t* ends, int count,
               const unsigned char* lo, float* values) noexcept;

// The ways that read_plain may take, which the tests call each: narrow, in
// vectors of 16 bytes, two lines at once, which every processor has or
// compiles as plain code; wide, in vectors of 32 bytes, four lines a vector
// and eight a step, where it is compiled in and the processor has them
// (AVX2 on x86-64: wide_lanes_at_hand tells, unit/vector_unit.hpp;
// elsewhere it is the narrow way). read_plain takes the wide way where it
// is at hand, chosen once at start-up.
int read_plain_narrow(const unsigned char* p, std::uint32_t first, const std::uint32_t* ends,
                      int count, const unsigned char* lo, float* values) noexcept;
int read_plain_wide(const unsigned char* p, std::uint32_t first, const std::uint32_t* ends,
                    int count, const unsigned char* lo, float* values) noexcept;

// read_plain_one is the lanes' way for one line, [s, end), byte by byte: the
// reference the tests hold read_plain to. It returns false for a line that
// is no plain number.
bool read_plain_one(const unsigned char* s, const unsigned char* end, float& value) noexcept;

} // namespace ctof

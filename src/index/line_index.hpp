// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>

namespace ctof {

// The index of a stretch of bytes: where its lines end. A line feed ends
// every token, so the bytes between two line feeds are a line's tokens and
// white space; the common line is one number, which the lanes read whole,
// and its line number is the index's count of line feeds before it.

// The line feeds that index_lines finds at most in one call.
inline constexpr int index_max = 128;

// Room for index_lines' offsets: it may write past the count it returns, up
// to index_slack offsets more, so that it writes them without a test each.
inline constexpr int index_slack = 64;

// index_lines writes the offsets from p of the first line feeds among
// [p, e), at most max of them (1 to index_max), in order, into ends, and
// returns how many it found. Several bytes at a time: those of a vector
// register compared at once, one bit a byte, its line feeds' bits taken in
// order.
int index_lines(const unsigned char* p, const unsigned char* e, std::uint32_t* ends,
                int max) noexcept;

// The ways that index_lines may take, which the tests call each: narrow, in
// vectors of 16 bytes, which every processor has or compiles as plain code;
// wide, in vectors of 32 bytes and with BMI's bit instructions, where the
// wide way is compiled in (unit/vector_unit.hpp) and the processor has them
// (AVX2, BMI and POPCNT on x86-64: wide_index_at_hand tells; elsewhere it is the
// narrow way). index_lines takes the wide way where it is at hand, chosen
// once at start-up.
int index_lines_narrow(const unsigned char* p, const unsigned char* e, std::uint32_t* ends,
                       int max) noexcept;
int index_lines_wide(const unsigned char* p, const unsigned char* e, std::uint32_t* ends,
                     int max) noexcept;
bool wide_index_at_hand() noexcept;

// index_lines_plain is the same, byte by byte: the reference the tests hold
// index_lines to.
int index_lines_plain(const unsigned char* p, const unsigned char* e, std::uint32_t* ends,
                      int max) noexcept;

} // namespace ctof

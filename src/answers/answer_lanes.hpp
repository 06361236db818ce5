// SPDX-License-Identifier: MIT
#pragma once

namespace ctof {

// The lanes write the common answers: the values that format_common takes
// (2^-1 <= |value| < 1000, where the results of ordinary temperatures lie),
// several at once. Each answer is the value's six-decimal text, then the
// prompt and the next result text (between, in answers.cpp). The digits of
// a vector of values are computed together; then each answer is stored in
// its place by a few stores: its integer part, its point and decimals, and
// the fixed text after it.

// put_common writes the answers to the values from f on, up to last or to
// the first value that format_common does not take, at p, whose 16 bytes
// before it must be the result text's last 16 (they are stored again, the
// same); it returns where it stopped, p moved past what it wrote. Each
// answer takes answer_max bytes at most (answers.hpp), and p must have room
// for answer_max bytes a value: bytes past the end and within that room may
// be overwritten.
const float* put_common(char*& p, const float* f, const float* last) noexcept;

// The ways that put_common may take, which the tests call each: narrow, four
// values at once, in vectors of 16 bytes, which every processor has or
// compiles as plain code; wide, eight at once in vectors of 32 bytes, where
// the processor has them (as the reading lanes choose it). put_common
// takes the wide way where it is at hand, chosen once at start-up.
const float* put_common_narrow(char*& p, const float* f, const float* last) noexcept;
const float* put_common_wide(char*& p, const float* f, const float* last) noexcept;

// put_common_one is the lanes' way for one value, from format_common: the
// reference the tests hold the lanes to, and the way for the values of a
// vector that does not fill.
const float* put_common_one(char*& p, const float* f, const float* last) noexcept;

} // namespace ctof

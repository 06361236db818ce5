// SPDX-License-Identifier: MIT
#pragma once

// The vector unit that the stages' lanes may take: every stage with lanes
// has a narrow way, in vectors of 16 bytes, which every processor has or
// compiles as plain code (SSE2 on x86-64, the baseline), and may have a
// wide way, in vectors of 32 bytes (AVX2 on x86-64), chosen once at
// start-up where the processor has it. This header is the one place that
// says whether the wide way is compiled in.

// CTOF_WIDE_LANES is the build's choice, 1 or 0 (the CMake option of that
// name, on by default), given to every target that links ctof_unit; a
// file that includes this header without it would compile other ways than
// the library it links.
#if !defined(CTOF_WIDE_LANES)
#error "CTOF_WIDE_LANES is not defined: link the target ctof_unit, which defines it"
#endif

// CTOF_WIDE_WAY is 1 where the wide way is compiled in: asked for, on
// x86-64 with GCC or Clang, and not on Windows, where GCC does not align the
// stack to the 32 bytes that its spills of these vectors assume (GCC bug
// 54412). Else 0, and the program is the baseline build: the narrow way
// alone, no choice at start-up.
#if CTOF_WIDE_LANES && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) &&         \
    !defined(_WIN32)
#define CTOF_WIDE_WAY 1
// The attribute of a function that holds a wide way, so that its vectors
// are compiled for the wide unit while the rest of the program is not.
#define CTOF_WIDE_TARGET [[gnu::target("avx2")]]
#else
#define CTOF_WIDE_WAY 0
#endif

namespace ctof {

// The same as CTOF_WIDE_WAY, for code rather than the preprocessor.
inline constexpr bool wide_way_compiled = CTOF_WIDE_WAY != 0;

// The sizes in bytes of the two ways' vectors.
inline constexpr int narrow_vector_bytes = 16;
inline constexpr int wide_vector_bytes = 32;

// wide_lanes_at_hand tells whether the wide way is compiled in and the
// processor has its unit. It may be called from a static initialiser, which
// is where a stage chooses its way, once.
bool wide_lanes_at_hand() noexcept;

} // namespace ctof

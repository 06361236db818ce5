// SPDX-License-Identifier: MIT
// An exhaustive test (ctest label exhaustive; four times as long as
// conversion_digest_sweep): every one of the 2^32 float bit patterns
// through to_fahrenheit in each of the four rounding modes, the scalar call
// and the batch call (over runs of neighbouring inputs; where it takes AVX2,
// its lanes compiled for the target too), compared with
// detail::exact, which uses integers alone. A plain program, also to run by
// hand:
//   build/dev/tests/sweep_rounding_modes
// It prints, for each mode, how many inputs differ and the lowest of them,
// and exits with status 1 if any does. A mode the platform does not define
// (sh4 has two) or refuses (soft-float 32-bit ARM on a processor without a
// floating-point unit) is skipped, and so reported; a mode it accepts but
// whose arithmetic does not follow it (software floating point) is swept
// and so reported, since it proves no more there than rounding to nearest.

#include <bit>
#include <cfenv>
#include <cstdint>
#include <cstdio>

#include "batch_buffer.hpp"
#include "sweep.hpp"
#include <ctof/fahrenheit.hpp>

namespace {

struct tally {
    std::uint64_t differ = 0;
    std::uint32_t first = 0; // the lowest input that differs, where one does
    batch_buffer<> batch;
#ifdef CTOF_LANES_AVX2
    batch_buffer<target_lanes> lanes; // where the batch call takes AVX2
#endif
};

struct mode {
    int value;
    const char* name;
};

// The modes <cfenv> defines here: only FE_TONEAREST is required.
constexpr mode modes[] = {
    {FE_TONEAREST, "to nearest"},
#ifdef FE_UPWARD
    {FE_UPWARD, "upward"},
#endif
#ifdef FE_DOWNWARD
    {FE_DOWNWARD, "downward"},
#endif
#ifdef FE_TOWARDZERO
    {FE_TOWARDZERO, "toward zero"},
#endif
};

// follows tells whether binary64 addition, as the platform carries it out,
// rounds in the mode in force: 1 + 2^-60 and 1 - 2^-60 are inexact, and each
// directed mode moves one of them off 1. volatile keeps the compiler from
// folding the sums in the default mode.
bool follows(int value) {
    volatile double one = 1.0, tiny = 0x1p-60;
    double up = one + tiny, down = one - tiny;
    bool moved_up = up > 1.0, moved_down = down < 1.0;
    bool nearest = value == FE_TONEAREST;
    return (nearest && !moved_up && !moved_down) || (!nearest && (moved_up || moved_down));
}

void note(tally& t, std::uint32_t in) {
    if (t.differ++ == 0 || in < t.first)
        t.first = in;
}

} // namespace

int main() {
    bool all_equal = true;
    for (mode m : modes) {
        if (std::fesetround(m.value) != 0) {
            std::printf("%s: skipped, the platform refuses the mode\n", m.name);
            continue;
        }
        bool followed = follows(m.value);
        std::fesetround(FE_TONEAREST);
        tally total = sweep_bits<tally>(
            [m](tally& t, std::uint32_t in) {
                // The rounding mode belongs to each thread: set it in each
                // sweeping thread, once.
                thread_local int in_force = -1;
                if (in_force != m.value) {
                    std::fesetround(m.value);
                    in_force = m.value;
                }
                auto got =
                    std::bit_cast<std::uint32_t>(ctof::to_fahrenheit(std::bit_cast<float>(in)));
                std::uint32_t want = ctof::detail::exact(in);
                if (got != want)
                    note(t, in);
                t.batch.add(in, want, [&t](std::uint32_t input, auto...) { note(t, input); });
#ifdef CTOF_LANES_AVX2
                if (batch_takes_avx2())
                    t.lanes.add(in, want, [&t](std::uint32_t input, auto...) { note(t, input); });
#endif
            },
            [m](tally& into, const tally& part) {
                // The rest of the buffer, converted in this mode.
                tally rest = part;
                std::fesetround(m.value);
                rest.batch.flush([&rest](std::uint32_t input, auto...) { note(rest, input); });
#ifdef CTOF_LANES_AVX2
                rest.lanes.flush([&rest](std::uint32_t input, auto...) { note(rest, input); });
#endif
                std::fesetround(FE_TONEAREST);
                if (rest.differ != 0 && (into.differ == 0 || rest.first < into.first))
                    into.first = rest.first;
                into.differ += rest.differ;
            });
        std::printf("%s: %llu inputs differ", m.name,
                    static_cast<unsigned long long>(total.differ));
        if (total.differ != 0)
            std::printf(", the lowest 0x%08x", total.first);
        if (!followed)
            std::printf(" (the arithmetic here does not follow the mode: it proves no more "
                        "than to nearest)");
        std::printf("\n");
        all_equal = all_equal && total.differ == 0;
    }
    return all_equal ? 0 : 1;
}

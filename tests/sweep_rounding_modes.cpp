// SPDX-License-Identifier: MIT
// An exhaustive test (ctest label exhaustive; four times as long as
// conversion_digest_sweep): every one of the 2^32 float bit patterns
// through to_fahrenheit in each of the four rounding modes, the scalar call
// and the batch call (over runs of neighbouring inputs), compared with
// detail::exact, which uses integers alone. A plain program, also to run by
// hand:
//   build/dev/tests/sweep_rounding_modes
// It prints, for each mode, how many inputs differ and the lowest of them,
// and exits with status 1 if any does.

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
};

void note(tally& t, std::uint32_t in) {
    if (t.differ++ == 0 || in < t.first)
        t.first = in;
}

} // namespace

int main() {
    struct mode {
        int value;
        const char* name;
    };
    bool all_equal = true;
    for (mode m : {mode{FE_TONEAREST, "to nearest"}, mode{FE_UPWARD, "upward"},
                   mode{FE_DOWNWARD, "downward"}, mode{FE_TOWARDZERO, "toward zero"}}) {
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
            },
            [m](tally& into, const tally& part) {
                // The rest of the buffer, converted in this mode.
                tally rest = part;
                std::fesetround(m.value);
                rest.batch.flush([&rest](std::uint32_t input, auto...) { note(rest, input); });
                std::fesetround(FE_TONEAREST);
                if (rest.differ != 0 && (into.differ == 0 || rest.first < into.first))
                    into.first = rest.first;
                into.differ += rest.differ;
            });
        std::printf("%s: %llu inputs differ", m.name,
                    static_cast<unsigned long long>(total.differ));
        if (total.differ != 0)
            std::printf(", the lowest 0x%08x", total.first);
        std::printf("\n");
        all_equal = all_equal && total.differ == 0;
    }
    return all_equal ? 0 : 1;
}

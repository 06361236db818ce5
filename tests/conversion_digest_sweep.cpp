// SPDX-License-Identifier: MIT
// The digest (conversion_digest.hpp) of to_fahrenheit over all 2^32 float bit
// patterns, against the digest of the x87 extended-precision expression over
// the same inputs. It proves the same bits as conversion_x87_sweep on
// platforms whose long double is another format, or whose compiler has none
// wider than double. With the check of the integer path below it takes
// about 40 s on two cores (taskset -c 0,1) of a 2.4 GHz x86-64, and about
// 40 s as an AArch64 build under qemu-aarch64 on fifteen.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>

#include "batch_buffer.hpp"
#include "conversion_digest.hpp"
#include "sweep.hpp"
#include <ctof/fahrenheit.hpp>

using namespace ctof;

namespace {

struct tally {
    std::uint64_t digest = 0;
    std::uint64_t paths_differ = 0; // inputs where detail::exact or the batch call gives other bits
    std::uint32_t first_differ = 0; // the lowest of them
    batch_buffer<> batch;
};

void note_differ(tally& t, std::uint32_t in) {
    if (t.paths_differ++ == 0 || in < t.first_differ)
        t.first_differ = in;
}

// Besides the digest, the sweep compares to_fahrenheit at run time with
// detail::exact, the integer path that alone computes it in a constant
// expression: equal for every input, the conversion gives the same bits at
// compile time as at run time. And it compares the batch call with the
// scalar call, over runs of neighbouring inputs.
TEST(ConversionDigestSweep, AllBitPatternsGiveTheX87DigestAndTheCompileTimeBits) {
    tally total = sweep_bits<tally>(
        [](tally& t, std::uint32_t in) {
            auto got = std::bit_cast<std::uint32_t>(to_fahrenheit(std::bit_cast<float>(in)));
            t.digest += digest_term(in, got);
            if (detail::exact(in) != got)
                note_differ(t, in);
            t.batch.add(in, got, [&t](std::uint32_t input, auto...) { note_differ(t, input); });
        },
        [](tally& into, const tally& part) {
            tally rest = part;
            rest.batch.flush([&rest](std::uint32_t input, auto...) { note_differ(rest, input); });
            into.digest += rest.digest;
            if (rest.paths_differ != 0 &&
                (into.paths_differ == 0 || rest.first_differ < into.first_differ))
                into.first_differ = rest.first_differ;
            into.paths_differ += rest.paths_differ;
        });
    std::printf("digest: 0x%016llx\n", static_cast<unsigned long long>(total.digest));
    EXPECT_EQ(total.digest, x87_digest)
        << std::hex << "got 0x" << total.digest << " want 0x" << x87_digest;
    EXPECT_EQ(total.paths_differ, 0u)
        << std::hex
        << "detail::exact or the batch call differs from the scalar call, first at input 0x"
        << total.first_differ;
}

} // namespace

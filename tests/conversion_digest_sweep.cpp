// SPDX-License-Identifier: MIT
// The digest (conversion_digest.hpp) of to_fahrenheit over all 2^32 float bit
// patterns, against the digest of the x87 extended-precision expression over
// the same inputs. It proves the same bits as conversion_x87_sweep on
// platforms whose long double is another format, or whose compiler has none
// wider than double. With the check of the integer path below it takes
// about 40 s on two cores (taskset -c 0,1) of a 2.4 GHz x86-64, and about
// 40 s as an AArch64 build under qemu-aarch64 on fifteen. With
// CTOF_DIGEST_SAMPLE set it sweeps a fixed sample, an eighth of the inputs
// (every sign and exponent), against that sample's x87 digest. A second test
// holds the program's ways of converting a block to the scalar call on
// every input, where they are not the batch call swept here: about 4 s a
// way on four cores.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "batch_buffer.hpp"
#include "conversion_digest.hpp"
#include "convert/convert_block.hpp"
#include "sweep.hpp"
#include "unit/vector_unit.hpp"
#include <ctof/fahrenheit.hpp>

using namespace ctof;

namespace {

struct tally {
    std::uint64_t digest = 0;
    std::uint64_t sample = 0;       // the digest of the fixed sample's inputs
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
// scalar call, over runs of neighbouring inputs. Under an emulator (ctest
// sets CTOF_EMULATED) the comparison with detail::exact takes one input in
// 64, spread over all bit patterns by a multiplicative hash: there it cost
// more than the conversion and its digest together, and exact's values are
// those of fixed-width unsigned integers, the same on every target, which
// the native runs compare on every input.
TEST(ConversionDigestSweep, AllBitPatternsGiveTheX87DigestAndTheCompileTimeBits) {
    const std::uint32_t sampled = std::getenv("CTOF_EMULATED") != nullptr ? 63u << 26 : 0;
    // CTOF_DIGEST_SAMPLE set (by a test preset): the fixed sample alone.
    const bool sample_only = std::getenv("CTOF_DIGEST_SAMPLE") != nullptr;
    tally total = sweep_bits<tally>(
        [sampled](tally& t, std::uint32_t in) {
            auto got = std::bit_cast<std::uint32_t>(to_fahrenheit(std::bit_cast<float>(in)));
            std::uint64_t term = digest_term(in, got);
            t.digest += term;
            if (in_sample(in))
                t.sample += term;
            if (((in * 0x9e3779b1u) & sampled) == 0 && detail::exact(in) != got)
                note_differ(t, in);
            t.batch.add(in, got, [&t](std::uint32_t input, auto...) { note_differ(t, input); });
        },
        [](tally& into, const tally& part) {
            tally rest = part;
            rest.batch.flush([&rest](std::uint32_t input, auto...) { note_differ(rest, input); });
            into.digest += rest.digest;
            into.sample += rest.sample;
            if (rest.paths_differ != 0 &&
                (into.paths_differ == 0 || rest.first_differ < into.first_differ))
                into.first_differ = rest.first_differ;
            into.paths_differ += rest.paths_differ;
        },
        sample_only);
    std::printf("sample digest: 0x%016llx\n", static_cast<unsigned long long>(total.sample));
    EXPECT_EQ(total.sample, x87_sample_digest)
        << std::hex << "got 0x" << total.sample << " want 0x" << x87_sample_digest;
    if (sample_only) {
        std::printf("the fixed sample alone: an eighth of the inputs\n");
    } else {
        std::printf("digest: 0x%016llx\n", static_cast<unsigned long long>(total.digest));
        EXPECT_EQ(total.digest, x87_digest)
            << std::hex << "got 0x" << total.digest << " want 0x" << x87_digest;
    }
    EXPECT_EQ(total.paths_differ, 0u)
        << std::hex
        << "detail::exact or the batch call differs from the scalar call, first at input 0x"
        << total.first_differ;
}

// The program's conversion of a block by each of its ways, against the
// scalar call on every input: the narrow way, the batch call's lanes
// compiled for the target, where the batch call above takes AVX2 (elsewhere
// it is that way); the wide way, those lanes compiled for AVX2 by the
// program, where the processor has the wide unit.
struct ways_tally {
    std::uint64_t differ = 0;
    std::uint32_t first_differ = 0;
    batch_buffer<convert_block_narrow> narrow;
    batch_buffer<convert_block_wide> wide;
    void note(std::uint32_t in) {
        if (differ++ == 0 || in < first_differ)
            first_differ = in;
    }
};

TEST(ConversionDigestSweep, TheProgramsWaysGiveTheScalarBitsOnAllBitPatterns) {
    const bool narrow = batch_takes_avx2();
    const bool wide = wide_lanes_at_hand();
    if (!narrow && !wide)
        GTEST_SKIP() << "the program's one way here is the batch call's, swept above";
    ways_tally total = sweep_bits<ways_tally>(
        [narrow, wide](ways_tally& t, std::uint32_t in) {
            auto want = std::bit_cast<std::uint32_t>(to_fahrenheit(std::bit_cast<float>(in)));
            auto differ = [&t](std::uint32_t input, auto...) { t.note(input); };
            if (narrow)
                t.narrow.add(in, want, differ);
            if (wide)
                t.wide.add(in, want, differ);
        },
        [](ways_tally& into, const ways_tally& part) {
            ways_tally rest = part;
            auto differ = [&rest](std::uint32_t input, auto...) { rest.note(input); };
            rest.narrow.flush(differ);
            rest.wide.flush(differ);
            if (rest.differ != 0 && (into.differ == 0 || rest.first_differ < into.first_differ))
                into.first_differ = rest.first_differ;
            into.differ += rest.differ;
        });
    EXPECT_EQ(total.differ, 0u) << std::hex << "a way of the program differs first at input 0x"
                                << total.first_differ;
}

} // namespace

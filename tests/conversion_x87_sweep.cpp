// SPDX-License-Identifier: MIT
// Every one of the 2^32 float bit patterns through the x87 extended-precision
// expression and through to_fahrenheit, compared bit for bit (NaN payloads
// included): the scalar call, the batch call (over runs of 1024 neighbouring
// patterns), and, where the batch call has lanes, its general lanes on every
// input (the batch call takes its short lanes for a run of everyday values);
// where it takes AVX2, also its lanes compiled for the target, and the
// general lanes compiled for AVX2 on every input. Also prints the digest
// of the x87 results, the golden value of conversion_digest_sweep.
//
// Where long double is not the 64-bit-significand x87 format the test is
// skipped. Takes about 20 s on two cores (taskset -c 8,9) of the machine
// kind bench/ledger.md names, built at -O2.

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <span>
#include <vector>

#include "batch_buffer.hpp"
#include "conversion_digest.hpp"
#include "sweep.hpp"
#include "x87_rule.hpp"
#include <ctof/fahrenheit.hpp>

using namespace ctof;

namespace {

#if LDBL_MANT_DIG != 64

TEST(ConversionX87Sweep, AllBitPatternsMatchTheX87Expression) {
    GTEST_SKIP() << "long double is not the x87 extended format here";
}

#else

// The conversions compared with the x87 expression.
enum way {
    scalar_call,
    batch_call_way,
    general_lanes_way,
    target_lanes_way,
    avx2_general_way,
    ways
};
const char* const way_names[ways] = {"scalar call", "batch call", "general lanes",
                                     "batch call's target lanes", "general lanes for AVX2"};

struct mismatch {
    std::uint32_t input, got, want;
    way by;
};

#ifdef CTOF_LANES
void general_lanes(std::span<const float> in, std::span<float> out) {
    for (std::size_t i = 0; i + detail::lane_count <= in.size(); i += detail::lane_count)
        detail::store_lanes(&out[i], detail::binary64_lanes(detail::load_lanes(&in[i])));
}
#endif
#ifdef CTOF_LANES_AVX2
// The same lanes compiled for AVX2, as the batch call takes them where the
// processor has it. Written out, not a call of general_lanes: Clang's
// flatten inlines one level, and would call the baseline's lanes.
[[gnu::target("avx2"), gnu::flatten]] void general_lanes_avx2(std::span<const float> in,
                                                              std::span<float> out) {
    for (std::size_t i = 0; i + detail::lane_count <= in.size(); i += detail::lane_count)
        detail::store_lanes(&out[i], detail::binary64_lanes(detail::load_lanes(&in[i])));
}
#endif

struct tally {
    std::uint64_t mismatches = 0;
    std::uint64_t digest = 0;
    std::vector<mismatch> first; // the lowest inputs seen, at most keep
    batch_buffer<> batch;
#ifdef CTOF_LANES
    batch_buffer<general_lanes> lanes;
#endif
#ifdef CTOF_LANES_AVX2
    batch_buffer<target_lanes> target;     // where the batch call takes AVX2
    batch_buffer<general_lanes_avx2> avx2; // likewise
#endif
};

constexpr std::size_t keep = 8;

void note(tally& t, mismatch m) {
    ++t.mismatches;
    keep_lowest(t.first, m, keep, [](mismatch a, mismatch b) { return a.input < b.input; });
}

// The batch conversions' findings, noted once their buffers are converted.
auto noter(tally& t, way by) {
    return [&t, by](std::uint32_t input, std::uint32_t got, std::uint32_t want) {
        note(t, {input, got, want, by});
    };
}

TEST(ConversionX87Sweep, AllBitPatternsMatchTheX87Expression) {
    tally total = sweep_bits<tally>(
        [](tally& t, std::uint32_t in) {
            float c = std::bit_cast<float>(in);
            auto want = std::bit_cast<std::uint32_t>(x87_fahrenheit(c));
            t.digest += digest_term(in, want);
            auto got = std::bit_cast<std::uint32_t>(to_fahrenheit(c));
            if (got != want)
                note(t, {in, got, want, scalar_call});
            t.batch.add(in, want, noter(t, batch_call_way));
#ifdef CTOF_LANES
            if (detail::binary64_usable)
                t.lanes.add(in, want, noter(t, general_lanes_way));
#endif
#ifdef CTOF_LANES_AVX2
            if (detail::binary64_usable && batch_takes_avx2()) {
                t.target.add(in, want, noter(t, target_lanes_way));
                t.avx2.add(in, want, noter(t, avx2_general_way));
            }
#endif
        },
        [](tally& into, const tally& part) {
            tally rest = part;
            rest.batch.flush(noter(rest, batch_call_way));
#ifdef CTOF_LANES
            rest.lanes.flush(noter(rest, general_lanes_way));
#endif
#ifdef CTOF_LANES_AVX2
            rest.target.flush(noter(rest, target_lanes_way));
            rest.avx2.flush(noter(rest, avx2_general_way));
#endif
            into.digest += rest.digest;
            for (mismatch m : rest.first)
                note(into, m);
            into.mismatches += rest.mismatches - rest.first.size();
        });
    std::printf("mismatches: %llu\n", static_cast<unsigned long long>(total.mismatches));
    std::printf("x87 digest: 0x%016llx\n", static_cast<unsigned long long>(total.digest));
    for (mismatch m : total.first)
        std::printf("  %s: input 0x%08x got 0x%08x want 0x%08x\n", way_names[m.by], m.input, m.got,
                    m.want);
    EXPECT_EQ(total.mismatches, 0u);
    EXPECT_EQ(total.digest, x87_digest)
        << "the x87 results no longer give the golden digest of conversion_digest.hpp";
}

#endif

} // namespace

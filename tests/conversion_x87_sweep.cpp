// SPDX-License-Identifier: MIT
// Every one of the 2^32 float bit patterns through to_fahrenheit and through
// the x87 extended-precision expression it reproduces, compared bit for bit
// (NaN payloads included). Also prints the digest of the x87 results, the
// golden value of conversion_digest_sweep.
//
// Where long double is not the 64-bit-significand x87 format the test is
// skipped. Takes about 18 s on two cores (taskset -c 0,1) of a 2.4 GHz
// x86-64.

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <vector>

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

struct mismatch {
    std::uint32_t input, got, want;
};

struct tally {
    std::uint64_t mismatches = 0;
    std::uint64_t digest = 0;
    std::vector<mismatch> first; // the lowest inputs seen, at most keep
};

constexpr std::size_t keep = 8;

void note(tally& t, mismatch m) {
    ++t.mismatches;
    keep_lowest(t.first, m, keep, [](mismatch a, mismatch b) { return a.input < b.input; });
}

TEST(ConversionX87Sweep, AllBitPatternsMatchTheX87Expression) {
    tally total = sweep_bits<tally>(
        [](tally& t, std::uint32_t in) {
            float c = std::bit_cast<float>(in);
            auto got = std::bit_cast<std::uint32_t>(to_fahrenheit(c));
            auto want = std::bit_cast<std::uint32_t>(x87_fahrenheit(c));
            t.digest += digest_term(in, want);
            if (got != want)
                note(t, {in, got, want});
        },
        [](tally& into, const tally& part) {
            into.digest += part.digest;
            for (mismatch m : part.first)
                note(into, m);
            into.mismatches += part.mismatches - part.first.size();
        });
    std::printf("mismatches: %llu\n", static_cast<unsigned long long>(total.mismatches));
    std::printf("x87 digest: 0x%016llx\n", static_cast<unsigned long long>(total.digest));
    for (mismatch m : total.first)
        std::printf("  input 0x%08x got 0x%08x want 0x%08x\n", m.input, m.got, m.want);
    EXPECT_EQ(total.mismatches, 0u);
    EXPECT_EQ(total.digest, x87_digest)
        << "the x87 results no longer give the golden digest of conversion_digest.hpp";
}

#endif

} // namespace

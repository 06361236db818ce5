// SPDX-License-Identifier: MIT
// Every one of the 2^32 float bit patterns: format_fixed6 must write the same
// bytes as std::to_chars(double(value), std::chars_format::fixed, 6).
//
// The patterns are shared out among the threads by sweep_bits (sweep.hpp).
// Runtime of the Release build (GCC 12, x86-64) on two cores,
// `taskset -c 0,1 build/dev/tests/format_sweep`: about 130 s, almost all in
// std::to_chars. (hardware_concurrency counts every online CPU, not the
// affinity mask, so there it starts more threads than cores.)

#include "text/format_fixed6.hpp"

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sweep.hpp"

using namespace ctof;

namespace {

constexpr std::size_t kept = 8; // mismatches kept for the report

struct mismatch {
    std::uint32_t bits;
    std::string got;
    std::string want;
};

bool lower(const mismatch& x, const mismatch& y) {
    return x.bits < y.bits;
}

struct tally {
    std::uint64_t count = 0;
    std::vector<mismatch> first; // the lowest bit patterns seen, at most kept
};

void check(tally& t, std::uint32_t bits) {
    char got[fixed6_max];
    char want[400];
    float value = std::bit_cast<float>(bits);
    char* end = format_fixed6(got, value);
    auto r = std::to_chars(want, want + sizeof want, static_cast<double>(value),
                           std::chars_format::fixed, 6);
    std::size_t n = static_cast<std::size_t>(end - got);
    std::size_t m = static_cast<std::size_t>(r.ptr - want);
    if (n == m && std::memcmp(got, want, n) == 0)
        return;
    ++t.count;
    keep_lowest(t.first, {bits, std::string(got, n), std::string(want, m)}, kept, lower);
}

void merge(tally& total, const tally& part) {
    total.count += part.count;
    for (const mismatch& m : part.first)
        keep_lowest(total.first, m, kept, lower);
}

TEST(format_fixed6, matches_to_chars_for_every_float) {
    tally t = sweep_bits<tally>(check, merge);
    std::printf("%llu mismatches in 2^32 floats\n", static_cast<unsigned long long>(t.count));
    for (const mismatch& m : t.first)
        std::printf("  bits 0x%08x got \"%s\" want \"%s\"\n", m.bits, m.got.c_str(),
                    m.want.c_str());
    EXPECT_EQ(t.count, 0u);
}

} // namespace

// Every one of the 2^32 float bit patterns: format_fixed6 must write the same
// bytes as std::to_chars(double(value), std::chars_format::fixed, 6).
//
// The work is split into blocks of 2^20 patterns handed out to one thread per
// hardware thread. Runtime of the Release build (GCC 12, x86-64) on two cores,
// `taskset -c 0,1 build/ci/tests/format_sweep`: 150 to 160 s, almost all in
// std::to_chars. (hardware_concurrency counts every online CPU, not the
// affinity mask, so there it starts more threads than cores.)

#include "format_fixed6.hpp"

#include <algorithm>
#include <atomic>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr std::uint64_t block = std::uint64_t{1} << 20;
constexpr std::uint64_t blocks = (std::uint64_t{1} << 32) / block;
constexpr std::size_t kept = 8; // mismatches kept for the report

struct mismatch {
    std::uint32_t bits;
    std::string got;
    std::string want;
};

struct tally {
    std::uint64_t count = 0;
    std::vector<mismatch> first; // the lowest bit patterns this thread saw
};

void sweep(std::atomic<std::uint64_t>& next, tally& t) {
    char got[fixed6_max];
    char want[400];
    for (std::uint64_t b; (b = next.fetch_add(1)) < blocks;) {
        for (std::uint64_t i = b * block; i < (b + 1) * block; ++i) {
            std::uint32_t bits = static_cast<std::uint32_t>(i);
            float value = std::bit_cast<float>(bits);
            char* end = format_fixed6(got, value);
            auto r = std::to_chars(want, want + sizeof want, static_cast<double>(value),
                                   std::chars_format::fixed, 6);
            std::size_t n = static_cast<std::size_t>(end - got);
            std::size_t m = static_cast<std::size_t>(r.ptr - want);
            if (n == m && std::memcmp(got, want, n) == 0)
                continue;
            ++t.count;
            t.first.push_back({bits, std::string(got, n), std::string(want, m)});
            std::sort(t.first.begin(), t.first.end(),
                      [](const mismatch& x, const mismatch& y) { return x.bits < y.bits; });
            if (t.first.size() > kept)
                t.first.pop_back();
        }
    }
}

TEST(format_fixed6, matches_to_chars_for_every_float) {
    unsigned n = std::max(1u, std::thread::hardware_concurrency());
    std::vector<tally> tallies(n);
    std::atomic<std::uint64_t> next{0};
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < n; ++i)
        threads.emplace_back(sweep, std::ref(next), std::ref(tallies[i]));
    for (std::thread& t : threads)
        t.join();

    std::uint64_t count = 0;
    std::vector<mismatch> first;
    for (const tally& t : tallies) {
        count += t.count;
        first.insert(first.end(), t.first.begin(), t.first.end());
    }
    std::sort(first.begin(), first.end(),
              [](const mismatch& x, const mismatch& y) { return x.bits < y.bits; });
    std::printf("%u threads, %llu mismatches in 2^32 floats\n", n,
                static_cast<unsigned long long>(count));
    for (std::size_t i = 0; i < first.size() && i < kept; ++i)
        std::printf("  bits 0x%08x got \"%s\" want \"%s\"\n", first[i].bits, first[i].got.c_str(),
                    first[i].want.c_str());
    EXPECT_EQ(count, 0u);
}

} // namespace

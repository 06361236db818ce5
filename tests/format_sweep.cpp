// SPDX-License-Identifier: MIT
// Every one of the 2^32 float bit patterns: format_fixed6 must write the same
// bytes as std::to_chars(double(value), std::chars_format::fixed, 6), and
// format_common, the inline writer of the common results, must take exactly
// the values from 1/2 to below 1000, either sign, and write those bytes too.
// Then every one of those common values, 64 patterns at a time, through each
// way of the answer lanes: the same answers as format_common's.
//
// The patterns are shared out among the threads by sweep_bits (sweep.hpp);
// almost all the time goes to std::to_chars. (hardware_concurrency counts
// every online CPU, not the affinity mask, so under taskset it starts more
// threads than cores.)

#include "answers/format_fixed6.hpp"

#include <cstring>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "answers/answer_lanes.hpp"
#include "answers/answers.hpp"
#include "lanes/plain_lanes.hpp"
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
    char common[fixed6_max];
    char want[400];
    float value = std::bit_cast<float>(bits);
    char* end = format_fixed6(got, value);
    auto r = std::to_chars(want, want + sizeof want, static_cast<double>(value),
                           std::chars_format::fixed, 6);
    std::string_view text(want, static_cast<std::size_t>(r.ptr - want));
    std::string_view fixed6(got, static_cast<std::size_t>(end - got));
    if (fixed6 != text) {
        ++t.count;
        keep_lowest(t.first, {bits, std::string(fixed6), std::string(text)}, kept, lower);
    }
    char* common_end = format_common(common, value);
    bool takes = std::fabs(value) >= 0.5f && std::fabs(value) < 1000.0f;
    std::string_view not_taken = "(not taken)";
    std::string_view common_got =
        common_end ? std::string_view(common, static_cast<std::size_t>(common_end - common))
                   : not_taken;
    std::string_view common_want = takes ? text : not_taken;
    if (common_got != common_want) {
        ++t.count;
        keep_lowest(t.first,
                    {bits, "format_common " + std::string(common_got), std::string(common_want)},
                    kept, lower);
    }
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

// The common values' patterns run from 1/2's to 1000's, each a multiple of
// 64: a run of 64 patterns is common whole or not at all.
static_assert(std::bit_cast<std::uint32_t>(0.5f) % 64 == 0);
static_assert(std::bit_cast<std::uint32_t>(1000.0f) % 64 == 0);

using way = const float* (*)(char*&, const float*, const float*) noexcept;

struct lanes_tally {
    std::uint64_t count = 0;
    std::vector<std::uint32_t> first; // the lowest runs' first patterns
    std::vector<way> ways;
    std::vector<char> want;
    std::vector<char> got;
};

// write_run writes the answers to the 64 values by w after the result text
// into buf, and returns their end, or nullptr if w stopped short.
char* write_run(way w, const float* values, std::vector<char>& buf) {
    buf.resize(result.size() + 64 * answer_max);
    std::memcpy(buf.data(), result.data(), result.size());
    char* p = buf.data() + result.size();
    return w(p, values, values + 64) == values + 64 ? p : nullptr;
}

void check_run(lanes_tally& t, std::uint32_t bits) {
    if (bits % 64 != 0 || !fixed6::common(bits))
        return;
    if (t.ways.empty()) {
        t.ways = {put_common_narrow};
        if (wide_lanes_at_hand())
            t.ways.push_back(put_common_wide);
    }
    float values[64];
    for (std::uint32_t k = 0; k < 64; ++k)
        values[k] = std::bit_cast<float>(bits + k);
    char* want_end = write_run(put_common_one, values, t.want);
    for (way w : t.ways) {
        char* end = write_run(w, values, t.got);
        bool same = want_end != nullptr && end != nullptr &&
                    end - t.got.data() == want_end - t.want.data() &&
                    std::memcmp(t.got.data(), t.want.data(),
                                static_cast<std::size_t>(end - t.got.data())) == 0;
        if (!same) {
            ++t.count;
            keep_lowest(t.first, bits, kept,
                        [](std::uint32_t x, std::uint32_t y) { return x < y; });
        }
    }
}

void merge_runs(lanes_tally& total, const lanes_tally& part) {
    total.count += part.count;
    for (std::uint32_t b : part.first)
        keep_lowest(total.first, b, kept, [](std::uint32_t x, std::uint32_t y) { return x < y; });
}

TEST(answer_lanes, write_every_common_value_as_format_common) {
    lanes_tally t = sweep_bits<lanes_tally>(check_run, merge_runs);
    std::printf("%llu runs of 64 common values written otherwise\n",
                static_cast<unsigned long long>(t.count));
    for (std::uint32_t b : t.first)
        std::printf("  the run from bits 0x%08x\n", b);
    EXPECT_EQ(t.count, 0u);
}

} // namespace

// SPDX-License-Identifier: MIT
// The block conversion, by each way the processor can take, against the
// scalar call: a table of edge values in every lane of every array length
// up to a few runs of lanes, at every misalignment of input and output, then
// millions of bit patterns in blocks as the program converts them.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <random>
#include <span>
#include <vector>

#include <gtest/gtest.h>

#include <ctof/fahrenheit.hpp>

#include "convert/convert_block.hpp"
#include "unit/vector_unit.hpp"

namespace {

using namespace ctof;

using way = void (*)(std::span<const float>, std::span<float>) noexcept;

struct named_way {
    const char* name;
    way convert;
};

std::vector<named_way> ways() {
    std::vector<named_way> all = {{"narrow", convert_block_narrow}, {"chosen", convert_block}};
    if (wide_lanes_at_hand())
        all.push_back({"wide", convert_block_wide});
    else
        std::printf("no wide lanes on this processor: the wide way is not checked\n");
    return all;
}

std::uint32_t bits(float f) {
    return std::bit_cast<std::uint32_t>(f);
}

// Everyday values and the inputs where the conversion changes its way: ±0,
// subnormals, near 2^-21 and 2^-20, the ends of the addend's ranges
// (160 * 2^40, 2^68), midpoints of 9c/5 on both sides of 2^68, the
// overflow threshold, the largest float, infinities, quiet and signalling
// NaNs with payloads.
constexpr std::uint32_t edges[] = {
    0x00000000, 0x80000000, 0x00000001, 0x807fffff, 0x34ffffff, 0x35000000, 0x3537ffff, 0x35800000,
    0xb5100000, 0xb50e38e4, 0xb50e38e3, 0x571fffff, 0x57200000, 0x57200001, 0xd7200000, 0xd7200001,
    0x5c0e38ed, 0xdc0e38f7, 0x608e38ed, 0xe08e38ed, 0x610e38ed, 0xe10e38ed, 0x617fffff, 0x61800000,
    0xe1800000, 0x618e38ed, 0xe18e38f7, 0x6e0e38ed, 0x7f0e38e3, 0x7f0e38e4, 0xff0e38e3, 0xff0e38e4,
    0x7f7fffff, 0xff7fffff, 0x7f800000, 0xff800000, 0x7f800001, 0x7fc00000, 0xffc12345, 0x7fbfffff,
    0x42140000, 0xc2200000, 0x3dcccccd, 0xc38892a6, 0x4479ffff, 0xc2c7eb85,
};

// check converts in[0, n) by w from in_at floats past an aligned address
// into out at out_at floats past another, and compares every value with the
// scalar call and the values around the output with what they held.
void check(const named_way& w, const std::vector<float>& in, std::size_t in_at, std::size_t out_at,
           const char* what) {
    constexpr float untouched = 12345.0f;
    constexpr std::size_t guard = 5;
    alignas(64) float src[64 + 8];
    alignas(64) float dst[64 + 8 + 2 * guard];
    ASSERT_LE(in.size() + in_at, std::size(src));
    std::copy(in.begin(), in.end(), src + in_at);
    std::fill(std::begin(dst), std::end(dst), untouched);
    float* out = dst + guard + out_at;
    w.convert(std::span<const float>(src + in_at, in.size()), std::span<float>(out, in.size()));
    for (std::size_t i = 0; i < in.size(); ++i)
        ASSERT_EQ(bits(out[i]), bits(to_fahrenheit(in[i])))
            << w.name << ' ' << what << " length " << in.size() << " input at " << in_at
            << " output at " << out_at << " element " << i << " input " << std::hex << bits(in[i]);
    for (std::size_t i = 0; i < std::size(dst); ++i) {
        if (dst + i < out || dst + i >= out + in.size()) {
            ASSERT_EQ(bits(dst[i]), bits(untouched))
                << w.name << ' ' << what << " length " << in.size() << " wrote at " << i;
        }
    }
}

// Every array length from 0 to 40 (two runs of lanes and more), every
// offset of the input and of the output from a 64-byte boundary, and each
// edge value at every place of each length, among everyday neighbours (so
// that each run holds one value of another kind) and among other edges.
TEST(convert_cases, every_length_offset_and_lane_by_every_way) {
    for (const named_way& w : ways()) {
        for (std::size_t n = 0; n <= 40; ++n) {
            for (std::size_t in_at = 0; in_at < 8; ++in_at) {
                for (std::size_t out_at = 0; out_at < 8; out_at += (in_at == 0 ? 1 : 3)) {
                    std::vector<float> in(n);
                    for (std::size_t i = 0; i < n; ++i)
                        in[i] = std::bit_cast<float>(edges[(i + n + in_at) % std::size(edges)]);
                    check(w, in, in_at, out_at, "edges");
                }
            }
            for (std::size_t at = 0; at < n; ++at) {
                for (std::uint32_t edge : edges) {
                    std::vector<float> in(n);
                    for (std::size_t i = 0; i < n; ++i)
                        in[i] = static_cast<float>(static_cast<int>(i * 37) - 500) / 8.0f;
                    in[at] = std::bit_cast<float>(edge);
                    check(w, in, at % 8, (at * 3) % 8, "edge among everyday values");
                }
            }
        }
    }
}

// A few million bit patterns, in blocks of the program's size and of sizes
// that leave a tail; every fourth block everyday temperatures, which take
// the lanes' short way, with now and then a random pattern among them.
TEST(convert_cases, millions_of_patterns_by_every_way) {
    constexpr std::size_t patterns = std::size_t{1} << 22;
    for (const named_way& w : ways()) {
        std::mt19937 gen(12345);
        std::uniform_real_distribution<float> temperature(-300.0f, 1000.0f);
        std::vector<float> in(128);
        std::vector<float> out(128);
        std::size_t differ = 0;
        for (std::size_t done = 0, block = 0; done < patterns; ++block) {
            std::size_t n = block % 3 == 0 ? 128 : 97 + block % 31;
            for (std::size_t i = 0; i < n; ++i) {
                bool everyday = block % 4 == 0 && gen() % 64 != 0;
                in[i] = everyday ? temperature(gen)
                                 : std::bit_cast<float>(static_cast<std::uint32_t>(gen()));
            }
            w.convert(std::span<const float>(in.data(), n), std::span<float>(out.data(), n));
            for (std::size_t i = 0; i < n; ++i) {
                if (bits(out[i]) != bits(to_fahrenheit(in[i])) && differ++ < 5)
                    ADD_FAILURE() << w.name << " input " << std::hex << bits(in[i]) << " got "
                                  << bits(out[i]) << " want " << bits(to_fahrenheit(in[i]));
            }
            done += n;
        }
        EXPECT_EQ(differ, 0u) << w.name;
    }
}

// The output may be the input itself: each value is read before its result
// is written over it.
TEST(convert_cases, in_place_by_every_way) {
    for (const named_way& w : ways()) {
        std::vector<float> values;
        for (std::size_t i = 0; i < 3 * std::size(edges); ++i)
            values.push_back(i % 3 == 0 ? std::bit_cast<float>(edges[i / 3])
                                        : static_cast<float>(i) * 1.25f - 40.0f);
        std::vector<float> want(values.size());
        for (std::size_t i = 0; i < values.size(); ++i)
            want[i] = to_fahrenheit(values[i]);
        w.convert(values, values);
        for (std::size_t i = 0; i < values.size(); ++i)
            ASSERT_EQ(bits(values[i]), bits(want[i])) << w.name << " element " << i;
    }
}

} // namespace

// SPDX-License-Identifier: MIT
// to_fahrenheit on chosen inputs, grouped by what they exercise, through the
// scalar call and the batch call. Every wanted result is the float bit
// pattern of the x87 extended-precision expression
// (float)(((long double)c * 9) / 5 + 32) on x86-64 Linux, with its
// six-decimal print in the comment.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cfenv>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include <ctof/fahrenheit.hpp>

using namespace ctof;

namespace {

struct conversion_case {
    std::uint32_t input; // float bits
    std::uint32_t want;  // float bits
};

std::string hex(std::uint32_t x) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08x", x);
    return buf;
}

constexpr std::uint32_t fahrenheit_bits(float c) {
    return std::bit_cast<std::uint32_t>(to_fahrenheit(c));
}

// The rule in constant expressions, on everyday temperatures written as
// decimal text (read, as the program reads them, to the nearest float), and
// on one input of each branch of the integer path that gives the result.
static_assert(fahrenheit_bits(0.0f) == 0x42000000);            // 32.000000
static_assert(fahrenheit_bits(100.0f) == 0x43540000);          // 212.000000
static_assert(fahrenheit_bits(-40.0f) == 0xc2200000);          // -40.000000
static_assert(fahrenheit_bits(-0.0f) == 0x42000000);           // 32.000000, not -32
static_assert(fahrenheit_bits(37.0f) == 0x42c53333);           // 98.599998
static_assert(fahrenheit_bits(1.8f) == 0x420cf5c3);            // 35.240002
static_assert(fahrenheit_bits(36.6f) == 0x42c3c28f);           // 97.879997
static_assert(fahrenheit_bits(-273.15f) == 0xc3e5d5c2);        // -459.669983
static_assert(fahrenheit_bits(0.1f) == 0x4200b852);            // 32.180000
static_assert(fahrenheit_bits(12.5f) == 0x425a0000);           // 54.500000
static_assert(fahrenheit_bits(-17.7777f) == 0x39120000);       // 0.000139
static_assert(fahrenheit_bits(-99.93f) == 0xc313dfbe);         // a tie in the last rounding
static_assert(fahrenheit_bits(0x1p-149f) == 0x42000000);       // subnormal: 32
static_assert(fahrenheit_bits(0x1.1c71c6p127f) == 0x7f7fffff); // the largest finite result
static_assert(fahrenheit_bits(0x1.1c71c8p127f) == 0x7f800000); // the first infinite one
static_assert(fahrenheit_bits(-std::numeric_limits<float>::infinity()) == 0xff800000);
static_assert(fahrenheit_bits(std::bit_cast<float>(0x7f800001u)) == 0x7fc00001); // quieted

// The batch call in a constant expression, into an array longer than its
// input: the values beyond the input's size are left as they were.
constexpr std::array<std::uint32_t, 6> batch_at_compile_time() {
    std::array<float, 5> in = {0.0f, 100.0f, 37.0f, -99.93f, 0x1.1c71c8p127f};
    std::array<float, 6> out = {1, 1, 1, 1, 1, 1};
    to_fahrenheit(in, out);
    std::array<std::uint32_t, 6> bits{};
    for (std::size_t i = 0; i < out.size(); ++i)
        bits[i] = std::bit_cast<std::uint32_t>(out[i]);
    return bits;
}
static_assert(batch_at_compile_time() == std::array<std::uint32_t, 6>{0x42000000, 0x43540000,
                                                                      0x42c53333, 0xc313dfbe,
                                                                      0x7f800000, 0x3f800000});

// The batch call, and each of its ways that this processor can take by
// name: the lanes compiled for the target, and where the call may choose
// AVX2 at run time, the lanes compiled for it; each way given the call's
// count, the smaller span's size.
using batch_fn = void (*)(std::span<const float>, std::span<float>);
struct batch_way {
    const char* name;
    batch_fn convert;
};

std::vector<batch_way> batch_ways() {
    std::vector<batch_way> all = {
        {"batch call",
         [](std::span<const float> in, std::span<float> out) { to_fahrenheit(in, out); }}};
#ifdef CTOF_LANES
    all.push_back({"target's lanes", [](std::span<const float> in, std::span<float> out) {
                       detail::batch_lanes(in.data(), out.data(), std::min(in.size(), out.size()));
                   }});
#endif
#ifdef CTOF_LANES_AVX2
    if (detail::avx2_at_hand())
        all.push_back({"AVX2 lanes", [](std::span<const float> in, std::span<float> out) {
                           detail::batch_lanes_avx2(in.data(), out.data(),
                                                    std::min(in.size(), out.size()));
                       }});
    else
        std::printf("no AVX2 on this processor: its lanes are not checked\n");
#endif
    return all;
}

// A batch way's bits for in, as a vector of bits.
std::vector<std::uint32_t> batch_bits(batch_way w, const std::vector<float>& in) {
    std::vector<float> out(in.size());
    w.convert(std::span<const float>(in), std::span<float>(out));
    std::vector<std::uint32_t> bits;
    for (float f : out)
        bits.push_back(std::bit_cast<std::uint32_t>(f));
    return bits;
}

// expect_all checks each case through the scalar call, and through each
// batch way three ways: the input alone, a run of 16 copies of it (where
// the lanes take their short way for everyday values), and the whole table
// cycled to 64 values (where the table mixes kinds, everyday values take the
// lanes' general way too).
void expect_all(std::initializer_list<conversion_case> cases) {
    auto check = [](const char* how, const char* way, conversion_case c, std::uint32_t got) {
        EXPECT_EQ(got, c.want) << way << ", " << how << ": input " << hex(c.input) << " got "
                               << hex(got) << " want " << hex(c.want);
    };
    std::vector<float> cycled;
    while (cycled.size() < 64)
        for (conversion_case c : cases)
            cycled.push_back(std::bit_cast<float>(c.input));
    for (conversion_case c : cases)
        check("scalar", "scalar call", c,
              std::bit_cast<std::uint32_t>(to_fahrenheit(std::bit_cast<float>(c.input))));
    for (batch_way w : batch_ways()) {
        std::vector<std::uint32_t> cycled_got = batch_bits(w, cycled);
        std::size_t i = 0;
        for (conversion_case c : cases) {
            float input = std::bit_cast<float>(c.input);
            check("one", w.name, c, batch_bits(w, {input})[0]);
            for (std::uint32_t got : batch_bits(w, std::vector<float>(16, input)))
                check("16 copies", w.name, c, got);
            for (std::size_t k = i++; k < cycled.size(); k += cases.size())
                check("the table cycled", w.name, c, cycled_got[k]);
        }
    }
}

TEST(ConversionCases, OrdinaryTemperatures) {
    expect_all({
        {0x00000000, 0x42000000}, // 0 -> 32.000000
        {0x42c80000, 0x43540000}, // 100 -> 212.000000
        {0xc2200000, 0xc2200000}, // -40 -> -40.000000
        {0x42140000, 0x42c53333}, // 37 -> 98.599998 (98.59999847412109375)
        {0x42126666, 0x42c3c28f}, // 36.6 -> 97.879997
        {0xc3889333, 0xc3e5d5c2}, // -273.15 -> -459.669983
        {0x3dcccccd, 0x4200b852}, // 0.1 -> 32.180000
        {0x41480000, 0x425a0000}, // 12.5 -> 54.500000
        {0xc18e38bb, 0x39120000}, // -17.7777 -> 0.000139
    });
}

// Single-precision arithmetic, c * 9.0f / 5.0f + 32.0f, rounds at every step
// and gives other bits here.
TEST(ConversionCases, WhereFloatArithmeticDiffers) {
    expect_all({
        {0x3fe66666, 0x420cf5c3}, // 1.8 -> 35.240002 (float arithmetic: 35.239998)
        {0xc18e38e3, 0x36000000}, // -17.777777 -> 0.000002 (float arithmetic: 0x36800000)
        {0xc18e38e4, 0xb5cccccd}, // -17.777779 -> -0.000002 (float arithmetic: 0)
    });
}

// The sum lands exactly halfway between two floats (9c/5 is exact when the
// significand of 9c is a multiple of 5): ties go to the even significand,
// away from zero or towards it.
TEST(ConversionCases, ExactTiesInTheLastRoundingGoToEven) {
    expect_all({
        {0xc2c7dc29, 0xc313dfbe}, // -99.93 -> -147.873993 (towards zero)
        {0xc2c7947b, 0xc3139f3c}, // -99.79 -> -147.622009 (away from zero)
        {0xc2c74ccd, 0xc3135eb8}, // -99.65 -> -147.369995 (towards zero)
        {0xc2c70a3d, 0xc31322d0}, // -99.52 -> -147.135986
    });
}

// Found by sweeping all inputs with the same steps in double and in IEEE
// quadruple arithmetic (tests/find_arithmetic_differences.cpp); these are the
// smallest magnitudes where each differs. With double, 32 is exactly half a
// unit of 9c/5 near 2^58 and is lost to the tie; the x87 format keeps it.
// With quad, the sum near 2^68 keeps 32, where the x87 format meets a tie
// in its 64-bit sum, rounds it to even, and then rounds that to 24 bits: the
// double rounding is the rule.
TEST(ConversionCases, WhereDoubleOrQuadArithmeticDiffers) {
    expect_all({
        {0x5c0e38ed, 0x5c800009}, // 1.60128149e+17 (double gives 0x5c800008)
        {0xdc0e38f7, 0xdc800011}, // -1.60128321e+17 (double gives 0xdc800012)
        {0x618e38ed, 0x62000008}, // 3.27942449e+20 (quad gives 0x62000009)
        {0xe18e38f7, 0xe2000012}, // -3.27942801e+20 (quad gives 0xe2000011)
        {0x608e38ed, 0x61000009}, // 8.19856123e+19
        {0xe08e38ed, 0xe1000008}, // -8.19856123e+19
    });
}

// Where the binary64 path changes its addend: one float either side of
// 160 * 2^40 (160 below, |c| * 2^-40 above) and of 2^68 (none from there
// on), both signs. Just below 2^68 the 32 still breaks the tie of 9c/5
// (-0x1.fffffep67: 0xe1e66665, where a tie to even would give 0xe1e66666).
TEST(ConversionCases, EdgesOfTheAddendBothSigns) {
    expect_all({
        {0x571fffff, 0x578fffff}, // 0x1.3ffffep47 -> 3.16659315e+14
        {0x57200000, 0x57900000}, // 160 * 2^40 -> 3.16659349e+14
        {0x57200001, 0x57900001}, // 0x1.400002p47 -> 3.16659382e+14
        {0xd71fffff, 0xd78fffff}, // -0x1.3ffffep47 -> -3.16659315e+14
        {0xd7200000, 0xd7900000}, // -160 * 2^40 -> -3.16659349e+14
        {0xd7200001, 0xd7900001}, // -0x1.400002p47 -> -3.16659382e+14
        {0x617fffff, 0x61e66666}, // 0x1.fffffep67 -> 5.31266215e+20
        {0x61800000, 0x61e66666}, // 2^68 -> 5.31266215e+20
        {0x61800001, 0x61e66668}, // 0x1.000002p68 -> 5.31266286e+20
        {0xe17fffff, 0xe1e66665}, // -0x1.fffffep67 -> -5.3126618e+20
        {0xe1800000, 0xe1e66666}, // -2^68 -> -5.31266215e+20
        {0xe1800001, 0xe1e66668}, // -0x1.000002p68 -> -5.31266286e+20
    });
}

// Zeros, subnormals and every magnitude below 2^-24 give exactly 32.
TEST(ConversionCases, ZerosSubnormalsAndTinyInputsGive32) {
    expect_all({
        {0x80000000, 0x42000000}, // -0
        {0x00000001, 0x42000000}, // smallest subnormal
        {0x807fffff, 0x42000000}, // largest negative subnormal
        {0x00800000, 0x42000000}, // smallest normal
        {0x337fffff, 0x42000000}, // just below 2^-24
        {0x33800000, 0x42000000}, // 2^-24
        {0xb3800000, 0x42000000}, // -2^-24
        {0x33ffffff, 0x42000000}, // just below 2^-23
    });
}

TEST(ConversionCases, OverflowThresholdBothSigns) {
    expect_all({
        {0x7e800000, 0x7ee66666}, // 2^126 -> 1.53127061e+38
        {0x7f0e38e3, 0x7f7fffff}, // 1.89045748e+38, largest that stays finite -> FLT_MAX
        {0x7f0e38e4, 0x7f800000}, // 1.89045768e+38, smallest that overflows -> inf
        {0xff0e38e3, 0xff7fffff}, // -1.89045748e+38 -> -FLT_MAX
        {0xff0e38e4, 0xff800000}, // -1.89045768e+38 -> -inf
        {0x7f7fffff, 0x7f800000}, // FLT_MAX -> inf
        {0xff7fffff, 0xff800000}, // -FLT_MAX -> -inf
    });
}

// Infinities stay; a NaN keeps its sign and payload and is quiet.
TEST(ConversionCases, InfinitiesAndNaNs) {
    expect_all({
        {0x7f800000, 0x7f800000}, // inf
        {0xff800000, 0xff800000}, // -inf
        {0x7fc00000, 0x7fc00000}, // quiet NaN
        {0xffc12345, 0xffc12345}, // negative quiet NaN with payload
        {0x7f800001, 0x7fc00001}, // signalling NaN, smallest payload
        {0xff812345, 0xffc12345}, // negative signalling NaN with payload
        {0x7fbfffff, 0x7fffffff}, // signalling NaN, largest payload
    });
}

// The batch call over spans of every size up to a few runs of lanes, at
// every offset from an aligned address (the lanes load and store unaligned),
// gives the scalar call's bits and writes nothing beyond in.size() values;
// the inputs mix everyday values with the kinds that take the general way.
TEST(ConversionCases, BatchSizesAndOffsets) {
    std::vector<float> pool;
    for (int i = 0; i < 80; ++i)
        pool.push_back(static_cast<float>(i * 37 - 1000) / 8.0f);
    for (std::size_t i : {5u, 23u, 40u, 41u, 77u})
        pool[i] = std::bit_cast<float>(std::uint32_t{0x61800000u + static_cast<std::uint32_t>(i)});
    pool[60] = std::numeric_limits<float>::quiet_NaN();
    pool[61] = -std::numeric_limits<float>::infinity();
    constexpr float untouched = 12345.0f;
    for (batch_way w : batch_ways()) {
        for (std::size_t n :
             {0u, 1u, 2u, 3u, 4u, 5u, 7u, 15u, 16u, 17u, 31u, 32u, 33u, 63u, 64u, 65u}) {
            for (std::size_t offset = 0; offset < 4; ++offset) {
                std::vector<float> in(pool.begin() + static_cast<std::ptrdiff_t>(offset),
                                      pool.begin() + static_cast<std::ptrdiff_t>(offset + n));
                std::vector<float> out(offset + n + 3, untouched);
                w.convert(std::span<const float>(in), std::span<float>(out).subspan(offset));
                for (std::size_t i = 0; i < out.size(); ++i) {
                    std::uint32_t want =
                        i >= offset && i < offset + n
                            ? std::bit_cast<std::uint32_t>(to_fahrenheit(in[i - offset]))
                            : std::bit_cast<std::uint32_t>(untouched);
                    EXPECT_EQ(std::bit_cast<std::uint32_t>(out[i]), want)
                        << w.name << ": size " << n << " offset " << offset << " element " << i;
                }
            }
        }
    }
}

// in and out may be the same span: each value is read before its result is
// written over it.
TEST(ConversionCases, BatchInPlace) {
    std::vector<float> values;
    for (int i = -40; i < 60; ++i)
        values.push_back(static_cast<float>(i) * 1.25f);
    values[50] = std::bit_cast<float>(0xe17fffffu);
    std::vector<float> want;
    for (float c : values)
        want.push_back(to_fahrenheit(c));
    for (batch_way w : batch_ways()) {
        std::vector<float> v = values;
        w.convert(v, v);
        for (std::size_t i = 0; i < v.size(); ++i)
            EXPECT_EQ(std::bit_cast<std::uint32_t>(v[i]), std::bit_cast<std::uint32_t>(want[i]))
                << w.name << ": element " << i;
    }
}

// The rounding mode a caller has set does not reach the result, although
// both calls compute in binary64 at run time: the bounds hold in every
// mode, and they round to float in the bits. Compared with detail::exact,
// integers alone, on every hundredth from -300 to 300 and on the inputs where
// the binary64 path changes what it adds or where the rounding is closest:
// zero, the tiny inputs near 2^-21 and 2^-20, the ends of the addend's
// ranges (160 * 2^40 and 2^68), inputs whose 9c/5 is a float midpoint on both
// sides of 2^68 (32 decides them below, the tie above), the overflow
// threshold, infinities and NaNs.
#ifdef FE_UPWARD
[[gnu::noinline]] std::vector<std::uint32_t> convert_all(const std::vector<float>& in) {
    std::vector<std::uint32_t> out;
    out.reserve(in.size());
    for (float c : in)
        out.push_back(std::bit_cast<std::uint32_t>(to_fahrenheit(c)));
    return out;
}

TEST(ConversionCases, RoundingModeDoesNotChangeTheResult) {
    std::vector<float> in;
    for (int i = -30000; i <= 30000; ++i)
        in.push_back(static_cast<float>(i) / 100.0f);
    // 0; near 2^-21 and 2^-20; -5/9 * 2^-20, near 32 - 2^-20
    // 160 * 2^40; 9c/5 a float midpoint below 2^68; just below 2^68, and 2^68
    // 9c/5 a float midpoint from 2^68 on; the overflow threshold; FLT_MAX,
    // the infinities, NaNs.
    for (std::uint32_t edge : {
             0x00000000u, 0x34ffffffu, 0x35000000u, 0x3537ffffu, 0x35800000u, 0xb5100000u,
             0xb50e38e4u, 0xb50e38e3u, 0x571fffffu, 0x57200000u, 0x57200001u, 0x5c0e38edu,
             0xdc0e38f7u, 0x608e38edu, 0xe08e38edu, 0x610e38edu, 0xe10e38edu, 0x617fffffu,
             0x61800000u, 0x618e38edu, 0xe18e38f7u, 0x6e0e38edu, 0x7f0e38e3u, 0x7f0e38e4u,
             0xff0e38e3u, 0xff0e38e4u, 0x7f7fffffu, 0x7f800000u, 0xff800000u, 0x7f800001u,
             0xffc12345u,
         })
        in.push_back(std::bit_cast<float>(edge));
    for (int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        // Soft-float 32-bit ARM on a processor without a floating-point
        // unit refuses the directed modes: nothing to check in those.
        if (std::fesetround(mode) != 0) {
            ASSERT_NE(mode, FE_TONEAREST);
            std::printf("rounding mode %d: refused by the platform, not checked\n", mode);
            continue;
        }
        std::vector<batch_way> ways = batch_ways();
        std::vector<std::uint32_t> got = convert_all(in);
        std::vector<std::vector<std::uint32_t>> got_batch;
        for (batch_way w : ways)
            got_batch.push_back(batch_bits(w, in));
        std::fesetround(FE_TONEAREST);
        std::size_t differ = 0;
        for (std::size_t i = 0; i < in.size(); ++i) {
            std::uint32_t want = detail::exact(std::bit_cast<std::uint32_t>(in[i]));
            std::string how = got[i] != want ? "scalar call" : "";
            for (std::size_t k = 0; k < ways.size(); ++k)
                if (got_batch[k][i] != want)
                    how = ways[k].name;
            if (!how.empty() && differ++ < 5)
                ADD_FAILURE() << "mode " << mode << " input "
                              << hex(std::bit_cast<std::uint32_t>(in[i])) << ": " << how
                              << " differs from " << hex(want);
        }
        EXPECT_EQ(differ, 0u) << "mode " << mode;
    }
}
#endif

} // namespace

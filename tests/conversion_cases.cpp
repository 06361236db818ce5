// SPDX-License-Identifier: MIT
// to_fahrenheit on chosen inputs, grouped by what they exercise. Every wanted
// result is the float bit pattern of the x87 extended-precision expression
// (float)(((long double)c * 9) / 5 + 32) on x86-64 Linux, with its
// six-decimal print in the comment.

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <limits>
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

void expect_all(std::initializer_list<conversion_case> cases) {
    for (conversion_case c : cases) {
        auto got = std::bit_cast<std::uint32_t>(to_fahrenheit(std::bit_cast<float>(c.input)));
        EXPECT_EQ(got, c.want) << "input " << hex(c.input) << " got " << hex(got) << " want "
                               << hex(c.want);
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

// The rounding mode a caller has set does not reach the result, although
// to_fahrenheit computes in binary64 at run time: its bounds hold in every
// mode, and it rounds to float in the bits. Compared with detail::exact,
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
        std::vector<std::uint32_t> got = convert_all(in);
        std::fesetround(FE_TONEAREST);
        std::size_t differ = 0;
        for (std::size_t i = 0; i < in.size(); ++i) {
            std::uint32_t want = detail::exact(std::bit_cast<std::uint32_t>(in[i]));
            if (got[i] != want && differ++ < 5)
                ADD_FAILURE() << "mode " << mode << " input "
                              << hex(std::bit_cast<std::uint32_t>(in[i])) << " got " << hex(got[i])
                              << " want " << hex(want);
        }
        EXPECT_EQ(differ, 0u) << "mode " << mode;
    }
}
#endif

} // namespace

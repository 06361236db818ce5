// SPDX-License-Identifier: MIT
// The six-decimal writer on hand-picked values, grouped by what can go wrong.
// Each expected text is the exact decimal value of the float rounded to six
// decimals, halfway cases to even. The exhaustive comparison with
// std::to_chars is format_sweep.

#include "answers/format_fixed6.hpp"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include <gtest/gtest.h>

using namespace ctof;

namespace {

struct format_case {
    float value;
    const char* want;
};

float from_bits(std::uint32_t bits) {
    return std::bit_cast<float>(bits);
}

// check formats each value into a buffer filled with a marker and compares
// the text; it also checks that nothing is written past fixed6_max bytes.
void check(std::initializer_list<format_case> cases) {
    for (const format_case& c : cases) {
        char buf[fixed6_max + 16];
        std::memset(buf, '#', sizeof buf);
        char* end = format_fixed6(buf, c.value);
        std::string got(buf, end);
        bool in_room = end >= buf && end <= buf + fixed6_max;
        for (std::size_t i = fixed6_max; i < sizeof buf; ++i)
            in_room = in_room && buf[i] == '#';
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%08x", std::bit_cast<std::uint32_t>(c.value));
        EXPECT_EQ(got, c.want) << "bits " << hex;
        EXPECT_TRUE(in_room) << "bits " << hex << ": wrote past fixed6_max bytes";
    }
}

TEST(format_fixed6, ordinary_values) {
    check({
        {32.0f, "32.000000"},
        {212.0f, "212.000000"},
        {-40.0f, "-40.000000"},
        {1.0f, "1.000000"},
        {0x1.8a6666p+6f, "98.599998"},      // 98.59999847412109375
        {-0x1.cbab86p+8f, "-459.670013"},   // -459.67001342773437500
        {-0x1.1c71c8p+4f, "-17.777779"},    // -17.77777862548828125
        {0x1.99999ap-4f, "0.100000"},       // 0.100000001490116119384765625
        {0x1.0624dep-10f, "0.001000"},      // 0.001000000047497451305389404296875
        {0x1.55553ep-2f, "0.333333"},       // 0.333332985639572143554687500
        {0x1.e240cap+16f, "123456.789062"}, // 123456.7890625: a tie, see below
    });
}

// A float is exactly halfway between two six-decimal numbers when it is an odd
// multiple of 2^-7 = 0.0078125: its seventh decimal is 5 and nothing follows.
// Such floats exist up to 2^17. The even neighbour wins.
TEST(format_fixed6, halfway_rounds_down_to_even) {
    check({
        {0x1p-7f, "0.007812"},              // 0.0078125
        {0x1.4p-5f, "0.039062"},            // 0.0390625
        {0x1.04p-1f, "0.507812"},           // 0.5078125
        {0x1.001p+5f, "32.007812"},         // 32.0078125
        {0x1.000002p+16f, "65536.007812"},  // 65536.0078125
        {0x1.fffffap+16f, "131071.976562"}, // 131071.9765625
        {-0x1p-7f, "-0.007812"},
        {-0x1.001p+5f, "-32.007812"},
    });
}

TEST(format_fixed6, halfway_rounds_up_to_even) {
    check({
        {0x1.8p-6f, "0.023438"},            // 0.0234375
        {0x1.cp-5f, "0.054688"},            // 0.0546875
        {0x1.fep+0f, "1.992188"},           // 1.9921875
        {0x1.003p+5f, "32.023438"},         // 32.0234375
        {0x1.fffffep+16f, "131071.992188"}, // 131071.9921875, the largest tie
        {-0x1.8p-6f, "-0.023438"},
    });
}

// One unit in the last place either side of a tie is not a tie: the
// remainder test must see the difference.
TEST(format_fixed6, next_to_halfway) {
    check({
        {0x1.fffffep-8f, "0.007812"}, // 0.0078124995...
        {0x1.000002p-7f, "0.007813"}, // 0.0078125009...
        {0x1.7ffffep-6f, "0.023437"}, // 0.0234374981...
        {0x1.800002p-6f, "0.023438"}, // 0.0234375018...
    });
}

// Rounding up that carries out of the decimals into the integer part, and
// across a power of ten. (No float in [8, 10) rounds to 10.000000: their
// spacing there is 2^-20, and the one below 10 is 9.99999904632568359375.)
TEST(format_fixed6, carries_across_the_point) {
    check({
        {0x1.fffffep-1f, "1.000000"}, // 0.999999940395355224609375
        {0x1.fffffp-1f, "1.000000"},  // 0.999999523162841796875
        {0x1.ffffeep-1f, "0.999999"}, // 0.999999463558197021484375
        {0x1.7ffffep+1f, "3.000000"}, // 2.9999997615814208984375
        {0x1.99998cp-4f, "0.100000"}, // 0.09999994933605194091796875
        {0x1.47ae14p-7f, "0.010000"}, // 0.00999999977648258209228515625
        {0x1.3ffffep+3f, "9.999999"}, // 9.99999904632568359375
        {-0x1.fffffep-1f, "-1.000000"},
    });
}

// Zeros, subnormals and values either side of 0.0000005. A negative value
// that rounds to zero keeps its sign, as std::to_chars writes it.
TEST(format_fixed6, zeros_and_tiny_values) {
    check({
        {0.0f, "0.000000"},
        {-0.0f, "-0.000000"},
        {0x1p-149f, "0.000000"}, // smallest subnormal
        {-0x1p-149f, "-0.000000"},
        {0x1.fffffcp-127f, "0.000000"}, // largest subnormal
        {0x1p-126f, "0.000000"},        // smallest normal
        {0x1p-21f, "0.000000"},         // 0.000000476837158203125
        {0x1p-20f, "0.000001"},         // 0.00000095367431640625
        {0x1.0c6f7ap-21f, "0.000000"},  // 0.000000499999998737...
        {0x1.0c6f7cp-21f, "0.000001"},  // 0.000000500000055581...
        {-0x1.0c6f7ap-21f, "-0.000000"},
        {-0x1.0c6f7cp-21f, "-0.000001"},
    });
}

// Below 2^-1 the six decimals are m * 10^6 / 2^-e rounded, and from 2^-41 to
// below 2^-40 (e = -64) that is a division by 2^64, the first that no 64-bit
// shift makes: the floats at both ends of that binade and their neighbours
// outside it, either sign. The texts are glibc's printf("%.6f") of each
// value as a double, which is exact.
TEST(format_fixed6, shifts_of_a_word_and_more) {
    check({
        {0x1.fffffep-42f, "0.000000"}, // e = -65
        {0x1p-41f, "0.000000"},        // e = -64
        {0x1.000002p-41f, "0.000000"},
        {0x1.fffffcp-41f, "0.000000"},
        {0x1.fffffep-41f, "0.000000"},
        {0x1p-40f, "0.000000"}, // e = -63
        {-0x1.fffffep-42f, "-0.000000"},
        {-0x1p-41f, "-0.000000"},
        {-0x1.000002p-41f, "-0.000000"},
        {-0x1.fffffcp-41f, "-0.000000"},
        {-0x1.fffffep-41f, "-0.000000"},
        {-0x1p-40f, "-0.000000"},
    });
}

// Integers: every digit is written, around the 2^24 end of exact integer
// spacing, the 2^64 end of one-word arithmetic, the 2^96 limb boundary, and
// the largest float, whose text is fixed6_max bytes long with its sign.
// Digits go in chunks of nine from the right; the leftmost chunk, written
// without leading zeros, has one to nine digits.
TEST(format_fixed6, large_values_print_every_digit) {
    check({
        {0x1p+30f, "1073741824.000000"},       // leftmost chunk "1"
        {0x1p+40f, "1099511627776.000000"},    // "1099"
        {0x1p+49f, "562949953421312.000000"},  // "562949"
        {0x1p+50f, "1125899906842624.000000"}, // "1125899"
        {0x1.fffffep+22f, "8388607.500000"},
        {0x1.fffffep+23f, "16777215.000000"},
        {0x1p+24f, "16777216.000000"},
        {0x1.000002p+24f, "16777218.000000"},
        {0x1.2a05f2p+33f, "10000000000.000000"},
        {0x1.fffffep+63f, "18446742974197923840.000000"},
        {0x1p+64f, "18446744073709551616.000000"},
        {0x1.fffffep+95f, "79228157791897854723898736640.000000"},
        {0x1p+96f, "79228162514264337593543950336.000000"},
        {0x1.93e594p+99f, "1000000015047466219876688855040.000000"}, // zeros inside
        {0x1p+100f, "1267650600228229401496703205376.000000"},
        {0x1p+127f, "170141183460469231731687303715884105728.000000"},
        {0x1.fffffep+127f, "340282346638528859811704183484516925440.000000"},
        {-0x1.fffffep+127f, "-340282346638528859811704183484516925440.000000"},
    });
    char buf[fixed6_max];
    EXPECT_EQ(format_fixed6(buf, -0x1.fffffep+127f) - buf, static_cast<std::ptrdiff_t>(fixed6_max));
}

// Values from 2^-1 up to 2^23 take their own path: its two ends and the
// neighbours outside it; integer parts either side of 1000 and of 10^6, where
// one group of three digits becomes two and two become three, groups of
// zeros among them; carries into the integer part; and decimals with a zero
// half, which must keep their zeros.
TEST(format_fixed6, short_path_edges) {
    check({
        {0x1.fffffep-2f, "0.500000"}, // 0.4999999701976776123046875
        {0x1p-1f, "0.500000"},        // the smallest on the path
        {0x1.000002p-1f, "0.500000"}, // 0.500000059604644775390625
        {-0x1p-1f, "-0.500000"},
        {0x1.001p-1f, "0.500122"}, // 0.5001220703125
        {0x1.fffffcp+22f, "8388607.000000"},
        {0x1p+23f, "8388608.000000"},   // the first integer above it
        {0x1.f3ff8p+9f, "999.996094"},  // 999.99609375
        {0x1.f3fffep+9f, "999.999939"}, // 999.99993896484375
        {0x1.f4p+9f, "1000.000000"},
        {0x1.f40002p+9f, "1000.000061"},  // 1000.00006103515625
        {0x1.ffffp+9f, "1023.992188"},    // 1023.9921875, a tie
        {0x1.387ffep+13f, "9999.999023"}, // 9999.9990234375
        {0x1.2d7d6ap+19f, "617451.312500"},
        {0x1.c9c38p+19f, "937500.000000"},
        {0x1.e847fep+19f, "999999.937500"}, // six integer digits, then seven
        {0x1.e848p+19f, "1000000.000000"},
        {0x1.e8482p+19f, "1000001.000000"},
        {0x1.fffffep+1f, "4.000000"},  // 3.9999997615814208984375
        {0x1.fffffep+2f, "8.000000"},  // 7.999999523162841796875
        {0x1.90004p+6f, "100.000244"}, // 100.000244140625
        {0x1.0020c4p+0f, "1.000500"},  // 1.0004999637603759765625
        {0x1.e7p+6f, "121.750000"},
        {-0x1.28p+7f, "-148.000000"},
        {-0x1.3a8p+7f, "-157.250000"},
    });
}

// Infinities and NaNs as std::to_chars writes them: the sign bit is shown,
// payload and quiet bit are not.
TEST(format_fixed6, infinities_and_nans) {
    check({
        {from_bits(0x7f800000), "inf"},
        {from_bits(0xff800000), "-inf"},
        {from_bits(0x7fc00000), "nan"},
        {from_bits(0xffc00000), "-nan"},
        {from_bits(0x7f800001), "nan"}, // signalling, smallest payload
        {from_bits(0x7fbfffff), "nan"},
        {from_bits(0xffffffff), "-nan"},
    });
}

// format_common takes the values from 2^-1 up to below 1000, the results of
// ordinary temperatures, and writes them as format_fixed6 does; every other
// value it leaves alone, writing nothing. Its edges, either sign, carries
// and ties inside it, and what lies outside.
TEST(format_common, takes_from_one_half_to_below_1000) {
    struct common_case {
        float value;
        const char* want; // nullptr: not taken
    };
    const common_case cases[] = {
        {0x1p-1f, "0.500000"},
        {-0x1p-1f, "-0.500000"},
        {0x1.fffffep-2f, nullptr}, // the float below 1/2
        {-0x1.fffffep-2f, nullptr},
        {0x1.f3fffep+9f, "999.999939"}, // the float below 1000
        {-0x1.f3fffep+9f, "-999.999939"},
        {1000.0f, nullptr},
        {-1000.0f, nullptr},
        {0x1.fffffep-1f, "1.000000"}, // carries into the integer part
        {0x1.3ffffep+3f, "9.999999"},
        {0x1.001p+5f, "32.007812"}, // ties, to even
        {0x1.003p+5f, "32.023438"},
        {0x1.f3ff8p+9f, "999.996094"},
        {0x1.90004p+6f, "100.000244"},
        {-0x1.28p+7f, "-148.000000"},
        {0.0f, nullptr},
        {-0.0f, nullptr},
        {0x1p-149f, nullptr},
        {0x1p+23f, nullptr},
        {0x1.fffffep+127f, nullptr},
        {from_bits(0x7f800000), nullptr},
        {from_bits(0xff800000), nullptr},
        {from_bits(0x7fc00000), nullptr},
        {from_bits(0xffc00000), nullptr},
    };
    for (const common_case& c : cases) {
        char buf[fixed6_max + 16];
        std::memset(buf, '#', sizeof buf);
        char* end = format_common(buf, c.value);
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%08x", std::bit_cast<std::uint32_t>(c.value));
        if (c.want == nullptr) {
            EXPECT_EQ(end, nullptr) << "bits " << hex;
            EXPECT_EQ(std::string(buf, sizeof buf), std::string(sizeof buf, '#'))
                << "bits " << hex << ": wrote though it did not take the value";
            continue;
        }
        ASSERT_NE(end, nullptr) << "bits " << hex;
        EXPECT_EQ(std::string(buf, end), c.want) << "bits " << hex;
        EXPECT_EQ(std::string(buf + fixed6_max, sizeof buf - fixed6_max),
                  std::string(sizeof buf - fixed6_max, '#'))
            << "bits " << hex << ": wrote past fixed6_max bytes";
    }
}

} // namespace

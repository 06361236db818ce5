// SPDX-License-Identifier: MIT
// The reader on the corners of its grammar, its white space and line
// counting, rejected words, the range of floats, and long digit strings
// against strtof. Every input is also read with the buffer refilled after 1,
// 2, 3 and 7 bytes, so that a refill falls at every position of every token,
// and after 9 to 17 bytes, where a token may or may not have enough bytes
// held after it for the reader's fast scan; and every input is read again
// followed by white space, so that every token of it has plenty of bytes held
// after it: the readings must not change.

#include <cfloat>
#include <clocale>
#include <cstdlib>
#include <limits>

#include <gtest/gtest.h>

#include "exact_decimal.hpp"
#include "feed.hpp"
#include "reference.hpp"

using namespace std::string_literals;

namespace {

constexpr float inf = std::numeric_limits<float>::infinity();
constexpr std::size_t caps[] = {sizeof(input::buf), 1, 2, 3, 7, 9, 10, 11, 12, 16, 17};

want num(std::string text, float v, std::uint64_t line = 1) {
    return want{seen::number, v, line, std::move(text)};
}
want big(std::string text, std::uint64_t line = 1) {
    float v = text[0] == '-' ? -inf : inf;
    return want{seen::out_of_range, v, line, std::move(text)};
}
want word(std::string text, std::uint64_t line = 1) {
    return want{seen::not_a_number, 0, line, std::move(text)};
}
want end(std::uint64_t line = 1) {
    return want{seen::end, 0, line, ""};
}

struct reader_case {
    std::string input;
    std::vector<want> wants;
};

std::string hex_of(std::string_view s) {
    std::string out;
    char b[4];
    for (char c : s) {
        std::snprintf(b, sizeof b, "%02x ", static_cast<unsigned char>(c));
        out += b;
    }
    return out;
}

void check(const std::vector<reader_case>& cases) {
    for (const reader_case& c : cases) {
        std::vector<std::string> want_text = describe_all(c.wants);
        // Trailing white space ends the last token as the end of input does,
        // and adds no line.
        for (const std::string& text : {c.input, c.input + std::string(24, ' ')}) {
            for (std::size_t cap : caps) {
                std::vector<std::string> got = describe_all(read_all(text, cap));
                EXPECT_EQ(got, want_text)
                    << "input \"" << escaped(text) << "\" (" << hex_of(text) << ") cap " << cap;
            }
        }
    }
}

TEST(reader, plain_numbers) {
    check({
        {"37", {num("37", 37.0f), end()}},
        {"37\n", {num("37", 37.0f), end(2)}},
        {"-12.34", {num("-12.34", -12.34f), end()}},
        {"+5", {num("+5", 5.0f), end()}},
        {".5", {num(".5", 0.5f), end()}},
        {"5.", {num("5.", 5.0f), end()}},
        {"-.5 +.25", {num("-.5", -0.5f), num("+.25", 0.25f), end()}},
        {"0.1 36.6 -273.15",
         {num("0.1", 0.1f), num("36.6", 36.6f), num("-273.15", -273.15f), end()}},
        {"-0", {num("-0", -0.0f), end()}},
        {"+0.000e5 -0.0e-7", {num("+0.000e5", 0.0f), num("-0.0e-7", -0.0f), end()}},
        {"12 34", {num("12", 12.0f), num("34", 34.0f), end()}},
        {"0000000000000000000000000000000000000001.5",
         {num("0000000000000000000000000000000000000001.5", 1.5f), end()}},
    });
}

// The shapes on either side of what the fast scan takes: up to seven digits
// with the point within the eight bytes after the sign, no exponent. The
// fast scan starts from bytes already held, so the first number after a
// refill never takes it: each input begins with another number.
TEST(reader, fast_scan_shapes) {
    auto after_one = [](std::vector<reader_case> cases) {
        for (reader_case& c : cases) {
            c.input = "1 " + c.input;
            c.wants.insert(c.wants.begin(), num("1", 1.0f));
        }
        return cases;
    };
    check(after_one({
        {"1234567 -7654321\n", {num("1234567", 1234567.0f), num("-7654321", -7654321.0f), end(2)}},
        {"12345678 -99999999",
         {num("12345678", 12345678.0f), num("-99999999", -99999999.0f), end()}},
        {"123.4567 -1.234567 +.1234567",
         {num("123.4567", 123.4567f), num("-1.234567", -1.234567f), num("+.1234567", 0.1234567f),
          end()}},
        {"1234.567 1234567. -.0000001",
         {num("1234.567", 1234.567f), num("1234567.", 1234567.0f), num("-.0000001", -1e-7f),
          end()}},
        {"1234567e1 12.3456E-2 -1.5e+3x 12.345e",
         {num("1234567e1", 12345670.0f), num("12.3456E-2", 0.123456f), num("-1.5e+3", -1500.0f),
          word("x"), num("12.345", 12.345f), word("e"), end()}},
        {"123.45678 0.3333333 9999.999",
         {num("123.45678", 123.45678f), num("0.3333333", 0.3333333f), num("9999.999", 9999.999f),
          end()}},
        {"\n-12.34\n\n5.5e1\n7.E-1\n0.5.5",
         {num("-12.34", -12.34f, 2), num("5.5e1", 55.0f, 4), num("7.E-1", 0.7f, 5),
          num("0.5", 0.5f, 6), num(".5", 0.5f, 6), end(6)}},
        {"16777217. 1677721.7 .16777217",
         {num("16777217.", 16777216.0f), num("1677721.7", 1677721.7f),
          num(".16777217", 0.16777217f), end()}},
        {"-0.000 +00000.0 0.1 0.7 -99.99",
         {num("-0.000", -0.0f), num("+00000.0", 0.0f), num("0.1", 0.1f), num("0.7", 0.7f),
          num("-99.99", -99.99f), end()}},
        {"1.5\t-2.5\r\n3.5\v4.5x",
         {num("1.5", 1.5f), num("-2.5", -2.5f), num("3.5", 3.5f, 2), num("4.5", 4.5f, 2),
          word("x", 2), end(2)}},
    }));
}

TEST(reader, exponents) {
    check({
        {"1e2", {num("1e2", 100.0f), end()}},
        {"1E+05 1e-0 5.e3 .5E1",
         {num("1E+05", 1e5f), num("1e-0", 1.0f), num("5.e3", 5e3f), num(".5E1", 5.0f), end()}},
        {"2E-3x", {num("2E-3", 0.002f), word("x"), end()}},
        {"1e", {num("1", 1.0f), word("e"), end()}},
        {"1e+", {num("1", 1.0f), word("e+"), end()}},
        {"1e-x", {num("1", 1.0f), word("e-x"), end()}},
        {"1e+ 2e\n", {num("1", 1.0f), word("e+"), num("2", 2.0f), word("e"), end(2)}},
        {"-1.5E", {num("-1.5", -1.5f), word("E"), end()}},
        {"1ee5", {num("1", 1.0f), word("ee5"), end()}},
        {"1e+-5", {num("1", 1.0f), word("e+-5"), end()}},
        {"1e0000000000000000000000000000001",
         {num("1e0000000000000000000000000000001", 10.0f), end()}},
        {"0.0000000000000000000000000000000000000000000001e46",
         {num("0.0000000000000000000000000000000000000000000001e46", 1.0f), end()}},
        {"1e5.5", {num("1e5", 1e5f), num(".5", 0.5f), end()}},
    });
    // An exponent longer than the input's buffer, whose marker must not stay
    // marked (held for a return to it) through its digits: the buffer would
    // fill, and the number after it be lost.
    std::string long_exponent = cat("1e", std::string(70000, '0'), "2");
    check({
        {long_exponent + "\n5", {num(long_exponent, 100.0f), num("5", 5.0f, 2), end(2)}},
        {cat("-", long_exponent, "x 7"),
         {num("-" + long_exponent, -100.0f), word("x"), num("7", 7.0f), end()}},
    });
}

TEST(reader, what_stays_in_the_stream) {
    check({
        {"12.5.3", {num("12.5", 12.5f), num(".3", 0.3f), end()}},
        {"0x10", {num("0", 0.0f), word("x10"), end()}},
        {"12abc", {num("12", 12.0f), word("abc"), end()}},
        {"1-2", {num("1", 1.0f), num("-2", -2.0f), end()}},
        {"1+.5", {num("1", 1.0f), num("+.5", 0.5f), end()}},
        {"3..4", {num("3.", 3.0f), num(".4", 0.4f), end()}},
        {"7,5", {num("7", 7.0f), word(",5"), end()}},
        {"5%", {num("5", 5.0f), word("%"), end()}},
    });
}

TEST(reader, words_that_cannot_begin_a_number) {
    check({
        {"abc 5", {word("abc"), num("5", 5.0f), end()}},
        {"inf nan NaN infinity", {word("inf"), word("nan"), word("NaN"), word("infinity"), end()}},
        {"+-5", {word("+-5"), end()}},
        {"-.e1", {word("-.e1"), end()}},
        {"- + . -. +.", {word("-"), word("+"), word("."), word("-."), word("+."), end()}},
        {"e5 x1.5", {word("e5"), word("x1.5"), end()}},
        {"..5", {word("..5"), end()}},
        {"-x7\t8", {word("-x7"), num("8", 8.0f), end()}},
    });
}

// The bytes on either side of the digits, '/' before '0' and ':' after '9',
// are no digits wherever they stand: first, after a sign or a point, among
// the digits, within and after the fast scan's eight bytes, after an
// exponent's marker or sign, and among its digits.
TEST(reader, the_bytes_next_to_the_digits) {
    check({
        {"/ : +: -/ .: +.: -./",
         {word("/"), word(":"), word("+:"), word("-/"), word(".:"), word("+.:"), word("-./"),
          end()}},
        {":5 /0 :0 /9", {word(":5"), word("/0"), word(":0"), word("/9"), end()}},
        {"5: 9/ 0: 5.: 12:3",
         {num("5", 5.0f), word(":"), num("9", 9.0f), word("/"), num("0", 0.0f), word(":"),
          num("5.", 5.0f), word(":"), num("12", 12.0f), word(":3"), end()}},
        {"1 1234:678 1234567/ 12345678: 123456789/",
         {num("1", 1.0f), num("1234", 1234.0f), word(":678"), num("1234567", 1234567.0f), word("/"),
          num("12345678", 12345678.0f), word(":"), num("123456789", 123456789.0f), word("/"),
          end()}},
        {"1e: 1e/ 1e+: 1E-/ 1e5: 1e5/ 1e1:",
         {num("1", 1.0f), word("e:"), num("1", 1.0f), word("e/"), num("1", 1.0f), word("e+:"),
          num("1", 1.0f), word("E-/"), num("1e5", 1e5f), word(":"), num("1e5", 1e5f), word("/"),
          num("1e1", 10.0f), word(":"), end()}},
    });
}

TEST(reader, nul_and_high_bytes) {
    check({
        {"\0"s, {word("\0"s), end()}},
        {"5\0 6"s, {num("5", 5.0f), word("\0"s), num("6", 6.0f), end()}},
        {"\xff"
         "7",
         {word("\xff"
               "7"),
          end()}},
        {"7\xc3\xa9", {num("7", 7.0f), word("\xc3\xa9"), end()}},
        {"\x80 -\x80", {word("\x80"), word("-\x80"), end()}},
        // Bytes from 0x8a up carry into the next byte of an eight-byte test:
        // the first one still ends the number, before a point or after it.
        {"12\xff"
         "5 1.5\xff"
         "7 3.\xba"
         "1 -0.25\x8a"
         "99",
         {num("12", 12.0f),
          word("\xff"
               "5"),
          num("1.5", 1.5f),
          word("\xff"
               "7"),
          num("3.", 3.0f),
          word("\xba"
               "1"),
          num("-0.25", -0.25f),
          word("\x8a"
               "99"),
          end()}},
    });
}

// A UTF-8 byte-order mark (EF BB BF) at the very start of the input is no
// part of it. Anywhere else, or cut short, its bytes are read as any others:
// a word that is not a number.
TEST(reader, byte_order_mark_at_the_start) {
    const std::string mark = "\xef\xbb\xbf";
    check({
        {mark + "37", {num("37", 37.0f), end()}},
        {mark, {end()}},
        {mark + "\n-1.5e1\n", {num("-1.5e1", -15.0f, 2), end(3)}},
        {mark + "abc 5", {word("abc"), num("5", 5.0f), end()}},
        {mark + "1e+ 2", {num("1", 1.0f), word("e+"), num("2", 2.0f), end()}},
        {mark + mark + "37", {word(mark + "37"), end()}},
        {"37 " + mark + "38", {num("37", 37.0f), word(mark + "38"), end()}},
        {"37\n" + mark, {num("37", 37.0f), word(mark, 2), end(2)}},
        {" " + mark + "37", {word(mark + "37"), end()}},
        {"\n" + mark + "37", {word(mark + "37", 2), end(2)}},
        // The mark's first bytes alone, then other bytes or the end.
        {"\xef\xbb"
         "37",
         {word("\xef\xbb"
               "37"),
          end()}},
        {"\xef\xbb", {word("\xef\xbb"), end()}},
        {"\xef", {word("\xef"), end()}},
        {"\xef 37", {word("\xef"), num("37", 37.0f), end()}},
        {"\xef\xbb\xbe"
         "37",
         {word("\xef\xbb\xbe"
               "37"),
          end()}},
        {"\xbb\xbf"
         "37",
         {word("\xbb\xbf"
               "37"),
          end()}},
    });
}

TEST(reader, white_space_and_lines) {
    check({
        {"", {end()}},
        {" \t\r\n\v\f", {end(2)}},
        {" \t\r\n\v\f7\r\n8", {num("7", 7.0f, 2), num("8", 8.0f, 3), end(3)}},
        {"1\r\n2\r\n", {num("1", 1.0f, 1), num("2", 2.0f, 2), end(3)}},
        {"\n\n\n   -3", {num("-3", -3.0f, 4), end(4)}},
        {"1\n\nabc\n x\n", {num("1", 1.0f), word("abc", 3), word("x", 4), end(5)}},
        {"a\nb\rc\vd\fe\tf",
         {word("a"), word("b", 2), word("c", 2), word("d", 2), word("e", 2), word("f", 2), end(2)}},
    });
}

TEST(reader, texts_longer_than_shown) {
    std::string w40(40, 'w');
    std::string w41(41, 'w');
    std::string w1000(1000, 'q');
    std::string n40 = cat("0.", std::string(37, '0'), "5"); // 40 bytes
    std::string n60 = cat("-0.", std::string(56, '0'), "25");
    std::string b50 = cat("1", std::string(49, '0'));
    check({
        {w40 + " 1", {word(w40), num("1", 1.0f), end()}},
        {w41 + "\n1", {word(w41), num("1", 1.0f, 2), end(2)}},
        {w1000 + "\n", {word(w1000), end(2)}},
        {"-" + w1000 + "5 .5", {word("-" + w1000 + "5"), num(".5", 0.5f), end()}},
        {n40, {num(n40, 5e-38f), end()}},
        {n60, {num(n60, -0.0f), end()}},
        {b50, {big(b50), end()}},
    });
}

TEST(reader, out_of_range) {
    std::string huge_digits = std::string(400, '9');
    check({
        {"1e39 -1e39 3.5e38", {big("1e39"), big("-1e39"), big("3.5e38"), end()}},
        // 2^128 - 2^103, the midpoint above the largest float, ties to the
        // even side, which is infinity; one less rounds down.
        {"340282356779733661637539395458142568448",
         {big("340282356779733661637539395458142568448"), end()}},
        {"340282356779733661637539395458142568447",
         {num("340282356779733661637539395458142568447", FLT_MAX), end()}},
        {"3.4028235e38 -3.4028235e38",
         {num("3.4028235e38", FLT_MAX), num("-3.4028235e38", -FLT_MAX), end()}},
        {huge_digits, {big(huge_digits), end()}},
        {"-" + huge_digits + ".5", {big("-" + huge_digits + ".5"), end()}},
        {"1e999999999999999999999999", {big("1e999999999999999999999999"), end()}},
        {"-0.001e+2147483648", {big("-0.001e+2147483648"), end()}},
        {"0e999999999999999999999 -0e9999",
         {num("0e999999999999999999999", 0.0f), num("-0e9999", -0.0f), end()}},
    });
}

TEST(reader, underflow_rounds) {
    float tiny = std::numeric_limits<float>::denorm_min();
    check({
        {"1e-50 -1e-50", {num("1e-50", 0.0f), num("-1e-50", -0.0f), end()}},
        {"1e-45 1.4e-45 -1e-45",
         {num("1e-45", tiny), num("1.4e-45", tiny), num("-1e-45", -tiny), end()}},
        // 2^-150, half the smallest subnormal, is 7.00649...e-46.
        {"7e-46 7.1e-46", {num("7e-46", 0.0f), num("7.1e-46", tiny), end()}},
        {"1.17549435e-38", {num("1.17549435e-38", FLT_MIN), end()}},
        {"1e-99999999999999999999 -1e-2147483649",
         {num("1e-99999999999999999999", 0.0f), num("-1e-2147483649", -0.0f), end()}},
        {"0.000000000000000000000000000000000000000001",
         {num("0.000000000000000000000000000000000000000001", 1e-42f), end()}},
    });
}

TEST(reader, short_path_limits) {
    check({
        // 2^24 + 1 lies halfway between two floats: ties go to even.
        {"16777217 16777219", {num("16777217", 16777216.0f), num("16777219", 16777220.0f), end()}},
        // The nearest double of each is a midpoint between floats, off the
        // exact value: rounding the double again would go the wrong way.
        {"3.904974895906338e35 6.909977897521842e30",
         {num("3.904974895906338e35", 3.904974895906338e35f),
          num("6.909977897521842e30", 6.909977897521842e30f), end()}},
        // Each lies above a midpoint between floats by half a unit of a
        // double and less than half a unit of the x87 format more: the x87
        // unit rounds the product or quotient to 64 bits exactly halfway
        // between two doubles, and its rounding to double, ties to even,
        // lands on the midpoint itself.
        {"2364923058712889e6 976726703811437e-18",
         {num("2364923058712889e6", 2364923058712889e6f),
          num("976726703811437e-18", 976726703811437e-18f), end()}},
        {"9007199254740993", {num("9007199254740993", 9007199254740992.0f), end()}},
        {"1234567890123456789 12345678901234567890",
         {num("1234567890123456789", 1234567890123456789.0f),
          num("12345678901234567890", 12345678901234567890.0f), end()}},
        {"1e22 1e23 1e-22 1e-23",
         {num("1e22", 1e22f), num("1e23", 1e23f), num("1e-22", 1e-22f), num("1e-23", 1e-23f),
          end()}},
        {"1e9999 1e-9999", {big("1e9999"), num("1e-9999", 0.0f), end()}},
        {"0.1e1 100000000000000000000e-20",
         {num("0.1e1", 1.0f), num("100000000000000000000e-20", 1.0f), end()}},
    });
}

// Long digit strings on either side of and exactly at the midpoints between
// floats, the deciding digit far behind the first ones; the expected float is
// worked out from the midpoint's exact digits, and strtof must agree.
struct long_case {
    std::string text;
    std::uint32_t want; // bits
};

std::vector<long_case> midpoint_cases(std::uint32_t b) {
    exact m = midpoint_of(b);
    std::uint32_t even = (b & 1) == 0 ? b : b + 1;
    std::vector<long_case> out;
    out.push_back({scientific(m.digits, m.e10), even});
    for (std::size_t at : {900u, 5000u}) {
        if (at <= m.digits.size())
            continue;
        std::string pad(at - m.digits.size() - 1, '0');
        // A late nonzero digit lifts the value above the midpoint.
        out.push_back(
            {scientific(m.digits + pad + "1", m.e10 - static_cast<int>(pad.size()) - 1), b + 1});
        // Trailing zeros change nothing.
        out.push_back(
            {scientific(m.digits + pad + "0", m.e10 - static_cast<int>(pad.size()) - 1), even});
        // One unit less in the last place of the midpoint, then nines:
        // just below it.
        std::string below = m.digits;
        below.back() = static_cast<char>(below.back() - 1); // the last digit is 5
        std::string nines(at - below.size(), '9');
        out.push_back({scientific(below + nines, m.e10 - static_cast<int>(nines.size())), b});
    }
    return out;
}

TEST(reader, long_digit_strings_against_strtof) {
    ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
    const std::uint32_t floats[] = {
        0x3f800000,             // 1
        0x3f800001, 0x3dcccccd, // 0.1
        0x42c80000,             // 100
        0x00000000, 0x00000001, 0x00000002, 0x007fffff, 0x00800000, 0x00800001,
        0x7f7ffffe, 0x4b800000, 0x4b7fffff, 0x12345678, 0x6789abcd, 0x0abcdef1,
    };
    for (std::uint32_t b : floats) {
        for (const long_case& c : midpoint_cases(b)) {
            bool whole = true;
            float ref = ref_number(c.text, 1, whole).value;
            EXPECT_TRUE(whole) << c.text;
            EXPECT_EQ(bits_of(ref), c.want) << "the reference conversion disagrees on " << c.text;
            for (std::size_t cap : {sizeof(input::buf), std::size_t{7}, std::size_t{1}}) {
                std::vector<got> got = read_all(c.text + "\n", cap);
                ASSERT_EQ(got.size(), 2u) << c.text;
                EXPECT_EQ(got[0].kind, seen::number) << c.text;
                EXPECT_EQ(bits_of(got[0].value), c.want)
                    << "text " << c.text.substr(0, 60) << "... (" << c.text.size() << " bytes) cap "
                    << cap << std::hex << "\n got 0x" << bits_of(got[0].value) << "\nwant 0x"
                    << c.want;
            }
        }
    }
}

// The same midpoints written with the point elsewhere: leading zeros after
// the point, or every digit before it.
TEST(reader, long_digit_strings_point_placement) {
    exact m = midpoint_of(0x3f800000); // 1 + 2^-24: 1.000000059604644775390625
    std::string digits = cat(m.digits, std::string(5000, '0'), "1");
    std::string forms[] = {
        cat("0.0000000000", digits, "e11"),
        cat(digits, "e-", std::to_string(digits.size() - 1)),
        cat(digits.substr(0, 1), ".", digits.substr(1)),
        cat("-", digits.substr(0, 3000), ".", digits.substr(3000), "E-2999"),
    };
    for (const std::string& f : forms) {
        bool whole = true;
        float ref = ref_number(f, 1, whole).value;
        std::vector<got> got = read_all(f, 3);
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(bits_of(got[0].value), bits_of(ref))
            << f.substr(0, 60) << std::hex << "\n got 0x" << bits_of(got[0].value) << "\nwant 0x"
            << bits_of(ref);
        EXPECT_EQ(bits_of(ref) & 0x7fffffff, 0x3f800001u);
    }
}

// A read that fails ends the reading at once: what was read of the token at
// hand counts for nothing. A token counts once the byte that ends it has
// been read (the byte after a number; for a number followed by an exponent
// marker that begins no exponent, the byte after the marker and its sign,
// which decides that; the white space after a word) or the end of input.
// So "12345" with the failure right after the 5 gives no reading: "123456"
// or "12345e2" would be other numbers. Each case lists its readings with the
// bytes that must have arrived for each to count (never: only the end of
// input ends it); the read fails after every count of bytes in turn.
TEST(reader, a_failed_read_counts_what_was_read_for_nothing) {
    constexpr std::size_t never = std::string::npos;
    struct counted {
        want reading;
        std::size_t needs;
    };
    struct fault_case {
        std::string input;
        std::vector<counted> readings;
    };
    const fault_case cases[] = {
        {"37 1e+5", {{num("37", 37.0f), 3}, {num("1e+5", 1e5f), never}}},
        {"37 -40", {{num("37", 37.0f), 3}, {num("-40", -40.0f), never}}},
        {"37\n12345\n", {{num("37", 37.0f), 3}, {num("12345", 12345.0f, 2), 9}}},
        {"37 12.5e", {{num("37", 37.0f), 3}, {num("12.5", 12.5f), never}, {word("e"), never}}},
        {"1e+x 5", {{num("1", 1.0f), 4}, {word("e+x"), 5}, {num("5", 5.0f), never}}},
        {"ab\t.5e-", {{word("ab"), 3}, {num(".5", 0.5f), never}, {word("e-"), never}}},
        // A byte-order mark, whole or cut short by the failure, counts for
        // nothing of its own.
        {"\xef\xbb\xbf"
         "37 5",
         {{num("37", 37.0f), 6}, {num("5", 5.0f), never}}},
        {"\xef\xbb"
         "x 5",
         {{word("\xef\xbb"
                "x"),
           4},
          {num("5", 5.0f), never}}},
    };
    for (const fault_case& c : cases) {
        for (std::size_t cap :
             {sizeof(input::buf), std::size_t{1}, std::size_t{2}, std::size_t{3}}) {
            for (std::size_t k = 0; k <= c.input.size(); ++k) {
                std::vector<std::string> want_text;
                for (const counted& r : c.readings)
                    if (r.needs <= k)
                        want_text.push_back(describe(r.reading));
                want_text.push_back("failed");
                std::vector<got> got = read_failing(c.input, k, cap);
                EXPECT_EQ(describe_all(got), want_text)
                    << "input \"" << escaped(c.input) << "\" failing after " << k << " bytes, cap "
                    << cap;
                EXPECT_EQ(got.back().err, EIO);
            }
            // Without a failure every reading counts, then the end.
            std::vector<std::string> want_text;
            for (const counted& r : c.readings)
                want_text.push_back(describe(r.reading));
            auto lines =
                static_cast<std::uint64_t>(std::count(c.input.begin(), c.input.end(), '\n'));
            want_text.push_back(describe(end(1 + lines)));
            EXPECT_EQ(describe_all(read_failing(c.input, never, cap)), want_text)
                << "input \"" << escaped(c.input) << "\" cap " << cap;
        }
    }
}

// The hook the input is given runs before every read, and a stop it
// answers stops the input (told apart from a failed read) without a read.
TEST(reader, the_hook_runs_before_every_read) {
    struct count {
        int calls = 0;
        int stop_at = -1;
    };
    for (int stop_at : {-1, 0, 2}) {
        count n{0, stop_at};
        script s{"1 2", std::string::npos};
        current_script = &s;
        auto in = std::make_unique<input>();
        in->fd = -1;
        in->cap = 1;
        in->read = scripted_read;
        in->hook_context = &n;
        in->before_wait = [](void* context) noexcept {
            auto& c = *static_cast<count*>(context);
            return c.calls++ != c.stop_at;
        };
        std::vector<got> got = read_input(*in, 10);
        current_script = nullptr;
        if (stop_at < 0) {
            // Three bytes, one a read, and the read that finds the end.
            EXPECT_EQ(n.calls, 4);
            EXPECT_EQ(describe_all(got),
                      describe_all(std::vector<want>{num("1", 1.0f), num("2", 2.0f), end()}));
        } else {
            EXPECT_EQ(s.given, static_cast<std::size_t>(stop_at));
            ASSERT_EQ(got.back().kind, seen::stopped);
            EXPECT_EQ(in->err, 0);
            EXPECT_EQ(got.size(), stop_at == 0 ? 1u : 2u); // "1" ends with the blank
        }
    }
}

} // namespace

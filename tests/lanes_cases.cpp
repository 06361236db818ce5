// SPDX-License-Identifier: MIT
// The lanes against the nearest float (strtof in the "C" locale) and their
// byte-by-byte reference: a table of plain numbers and of lines they must
// decline, then random short lines; each line read at every place among
// its neighbours (so in every lane of a vector), by each way the processor
// can take, and with the bytes before the first line short of eight.

#include <bit>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lanes/plain_lanes.hpp"

namespace {

using namespace ctof;
using namespace std::string_literals;

struct line_case {
    std::string text;
    bool plain;
};

const line_case table[] = {
    {"0", true},          {"-0", true},         {"+5", true},         {"12.5", true},
    {".5", true},         {"5.", true},         {"-.5", true},        {"+0.25", true},
    {"-57.23", true},     {"1234567", true},    {"16777215", true},   {"16777216", false},
    {"99999999", false},  {"-1234.56", true},   {"0.000001", true},   {"1677721.5", false},
    {"-12345.67", false}, {"0.0000001", false}, {"123456789", false}, {"1.2.3", false},
    {"--5", false},       {"+-5", false},       {"5-", false},        {"5+", false},
    {"+", false},         {"-", false},         {".", false},         {"-.", false},
    {"+.", false},        {"", false},          {"1e5", false},       {"1E5", false},
    {"1 2", false},       {" 1", false},        {"1\r", false},       {"1\t", false},
    {"\x80", false},      {"5\x00"s, false},    {"abc", false},       {"1..", false},
    {"..1", false},       {"0x1", false},       {"inf", false},       {"00000001", true},
    {"-0000.01", true},   {"9.999999", true},   {"-9999999", true},   {"10000000", true},
};

// want_value is the float nearest to a plain line, by strtof.
float want_value(const std::string& text) {
    return std::strtof(text.c_str(), nullptr);
}

using way = int (*)(const unsigned char*, std::uint32_t, const std::uint32_t*, int,
                    const unsigned char*, float*) noexcept;

std::vector<way> ways() {
    std::vector<way> all = {read_plain_narrow, read_plain};
    if (wide_lanes_at_hand())
        all.push_back(read_plain_wide);
    return all;
}

// read_lines joins lines, each ended by a line feed, after lead bytes, into
// a buffer that ends with the last line feed (so that a sanitizer sees any
// load past it), and reads them with a way from line from on, as the reader
// goes on after a declined line; it returns the index of the first line
// declined, counted from from, and the values before it.
int read_lines(way w, const std::vector<std::string>& lines, std::size_t lead,
               std::vector<float>& values, std::size_t from = 0) {
    std::string bytes(lead, '\n');
    std::vector<std::uint32_t> ends(plain_max + lanes_max);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        bytes += lines[i];
        ends[i] = static_cast<std::uint32_t>(bytes.size());
        bytes += '\n';
    }
    std::vector<unsigned char> buf(bytes.begin(), bytes.end());
    values.assign(plain_max + lanes_max, -1.0f);
    auto first = static_cast<std::uint32_t>(from == 0 ? lead : ends[from - 1] + 1);
    return w(buf.data(), first, ends.data() + from, static_cast<int>(lines.size() - from),
             buf.data(), values.data());
}

TEST(lanes_cases, the_table_by_the_reference_and_strtof) {
    ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
    for (const line_case& c : table) {
        auto s = reinterpret_cast<const unsigned char*>(c.text.data());
        float value = 0;
        bool plain = read_plain_one(s, s + c.text.size(), value);
        ASSERT_EQ(plain, c.plain) << '"' << c.text << '"';
        if (plain) {
            EXPECT_EQ(std::bit_cast<std::uint32_t>(value),
                      std::bit_cast<std::uint32_t>(want_value(c.text)))
                << c.text;
        }
    }
}

// Each line of the table at every place among plain neighbours: every way
// reads the neighbours before it, and it, as the reference does, and stops
// at it when it declines.
TEST(lanes_cases, every_line_in_every_lane_by_every_way) {
    ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
    for (way w : ways()) {
        for (const line_case& c : table) {
            for (std::size_t at = 0; at < 9; ++at) {
                std::vector<std::string> lines(12, "-7.25");
                lines[at] = c.text;
                std::vector<float> values;
                int n = read_lines(w, lines, 8, values);
                ASSERT_EQ(n, c.plain ? 12 : static_cast<int>(at)) << c.text << " at " << at;
                for (int i = 0; i < n; ++i) {
                    float want = want_value(lines[static_cast<std::size_t>(i)]);
                    ASSERT_EQ(std::bit_cast<std::uint32_t>(values[static_cast<std::size_t>(i)]),
                              std::bit_cast<std::uint32_t>(want))
                        << c.text << " at " << at << " line " << i;
                }
            }
        }
    }
}

// From any line on: the lanes read the lines from there as they read them
// from the first.
TEST(lanes_cases, from_any_line_by_every_way) {
    ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
    std::vector<std::string> lines = {"1",   "-2.5", "1e5", "33.25", "+4", "", "-0.125",
                                      "5.5", "66",   "7.",  ".75",   "8",  "9"};
    for (way w : ways()) {
        for (std::size_t from = 0; from < lines.size(); ++from) {
            std::vector<float> values;
            int n = read_lines(w, lines, 8, values, from);
            std::size_t want = from;
            for (; want < lines.size(); ++want) {
                auto s = reinterpret_cast<const unsigned char*>(lines[want].data());
                float v = 0;
                if (!read_plain_one(s, s + lines[want].size(), v))
                    break;
                ASSERT_EQ(std::bit_cast<std::uint32_t>(values[want - from]),
                          std::bit_cast<std::uint32_t>(v))
                    << "from " << from << " line " << want;
            }
            EXPECT_EQ(n, static_cast<int>(want - from)) << "from " << from;
        }
    }
}

// With fewer than eight bytes before the first line's line feed in the
// buffer, the first line is declined (its eight bytes would start before
// the buffer); from eight on it is read.
TEST(lanes_cases, the_first_line_near_the_buffer_start) {
    for (way w : ways()) {
        for (std::size_t lead = 0; lead < 12; ++lead) {
            std::vector<float> values;
            int n = read_lines(w, {"1", "2"}, lead, values);
            EXPECT_EQ(n, lead < 8 ? 0 : 2) << "lead " << lead;
        }
        std::vector<float> values;
        EXPECT_EQ(read_lines(w, {}, 8, values), 0);
    }
}

// The wide way is at hand where it is compiled in and the processor has its
// unit; compiled out (CTOF_WIDE_LANES off, or no wide unit on the target),
// never, whatever the processor has.
TEST(lanes_cases, the_wide_way_where_compiled_in_and_the_processor_has_it) {
#if CTOF_WIDE_WAY
    __builtin_cpu_init();
    EXPECT_EQ(wide_lanes_at_hand(), __builtin_cpu_supports("avx2") != 0);
#else
    EXPECT_FALSE(wide_lanes_at_hand());
#endif
}

// A first line that does not start after a line feed, as where the scanner
// left the cursor inside a line: a way may decline it, but one that reads
// it reads its own bytes, not the ones before it.
TEST(lanes_cases, a_first_line_after_other_bytes_by_every_way) {
    ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
    for (way w : ways()) {
        for (std::string before : {"12", "1.", "-", "7 ", "123456"}) {
            for (std::string line : {"34", ".5", "5", "-2"}) {
                std::string bytes = std::string(8, '\n') + before + line + "\n";
                std::vector<unsigned char> buf(bytes.begin(), bytes.end());
                auto first = static_cast<std::uint32_t>(8 + before.size());
                auto end = static_cast<std::uint32_t>(bytes.size() - 1);
                float value = -1;
                int n = w(buf.data(), first, &end, 1, buf.data(), &value);
                ASSERT_LE(n, 1) << before << line;
                if (n == 1) {
                    EXPECT_EQ(std::bit_cast<std::uint32_t>(value),
                              std::bit_cast<std::uint32_t>(want_value(line)))
                        << before << line;
                }
            }
        }
    }
}

// Random short lines of the bytes that matter: each way agrees with the
// reference line by line, and every plain line is read as strtof reads it.
TEST(lanes_cases, random_lines_by_every_way) {
    ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
    const char alphabet[] = "0123456789012345678901234567890123456789..+-e \r";
    std::mt19937 r(42);
    for (int round = 0; round < 20000; ++round) {
        std::vector<std::string> lines;
        // Two steps of the widest way and some lines more.
        for (int i = 0; i < 19; ++i) {
            std::string s;
            for (auto n = r() % 11; n > 0; --n)
                s += alphabet[r() % (sizeof alphabet - 1)];
            lines.push_back(s);
        }
        int want = static_cast<int>(lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            auto s = reinterpret_cast<const unsigned char*>(lines[i].data());
            float v = 0;
            if (!read_plain_one(s, s + lines[i].size(), v)) {
                want = static_cast<int>(i);
                break;
            }
            ASSERT_EQ(std::bit_cast<std::uint32_t>(v),
                      std::bit_cast<std::uint32_t>(want_value(lines[i])))
                << lines[i];
        }
        for (way w : ways()) {
            std::vector<float> values;
            int n = read_lines(w, lines, 8 + static_cast<std::size_t>(round % 5), values);
            ASSERT_EQ(n, want) << "round " << round;
            for (int i = 0; i < n; ++i)
                ASSERT_EQ(
                    std::bit_cast<std::uint32_t>(values[static_cast<std::size_t>(i)]),
                    std::bit_cast<std::uint32_t>(want_value(lines[static_cast<std::size_t>(i)])))
                    << lines[static_cast<std::size_t>(i)];
        }
    }
}

} // namespace

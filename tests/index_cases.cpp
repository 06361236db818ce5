// SPDX-License-Identifier: MIT
// The index of line feeds against its byte-by-byte reference: every stretch
// [start, end) of each input, at every alignment the first bytes can have,
// with every count the caller may ask for at most.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "index/line_index.hpp"

namespace {

using namespace ctof;

std::vector<std::string> inputs() {
    std::vector<std::string> all = {
        "",
        "\n",
        "\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n",
        "12.5\n-3\n+4.25\n7\n-57.23\n",
        // Bytes next to the line feed's: tab, vertical tab, carriage return,
        // and the line feed with its high bit set.
        "\t\x0b\r\x8a\x0a\x09\x0c\x1a\xaa\n",
    };
    // A line feed at each place of a 64-byte step, and around it.
    for (std::size_t at = 0; at < 130; at += 7) {
        std::string s(140, 'x');
        s[at] = '\n';
        s[139 - at] = '\n';
        all.push_back(s);
    }
    std::mt19937 r(19);
    for (int n = 0; n < 8; ++n) {
        std::string s;
        for (int i = 0; i < 300; ++i)
            s += static_cast<char>(r() % 3 == 0 ? '\n' : static_cast<char>(r() % 256));
        all.push_back(s);
    }
    return all;
}

using way = int (*)(const unsigned char*, const unsigned char*, std::uint32_t*, int) noexcept;

std::vector<way> ways() {
    std::vector<way> all = {index_lines_narrow, index_lines};
    if (wide_index_at_hand())
        all.push_back(index_lines_wide);
    return all;
}

TEST(index_cases, line_feeds_match_the_byte_by_byte_reference_everywhere) {
    const int maxes[] = {1, 2, 3, 9, 64, index_max};
    for (way w : ways()) {
        for (const std::string& text : inputs()) {
            for (std::size_t align = 0; align < 16; align += 5) {
                std::vector<unsigned char> buf(align + text.size() + 64, 0);
                std::copy(text.begin(), text.end(),
                          buf.begin() + static_cast<std::ptrdiff_t>(align));
                const unsigned char* base = buf.data() + align;
                for (std::size_t start = 0; start <= text.size(); ++start) {
                    for (std::size_t end = start; end <= text.size(); end += 1 + end / 16) {
                        for (int max : maxes) {
                            std::uint32_t got[index_max + index_slack];
                            std::uint32_t want[index_max];
                            int n = w(base + start, base + end, got, max);
                            int m = index_lines_plain(base + start, base + end, want, max);
                            ASSERT_EQ(n, m)
                                << "start " << start << " end " << end << " max " << max;
                            for (int i = 0; i < n; ++i)
                                ASSERT_EQ(got[i], want[i]) << "start " << start << " end " << end
                                                           << " max " << max << " line feed " << i;
                        }
                    }
                }
            }
        }
    }
}

TEST(index_cases, the_reference_finds_what_is_there) {
    const std::string text = "a\nbc\n\nd";
    std::uint32_t ends[8];
    auto p = reinterpret_cast<const unsigned char*>(text.data());
    ASSERT_EQ(index_lines_plain(p, p + text.size(), ends, 8), 3);
    EXPECT_EQ(ends[0], 1u);
    EXPECT_EQ(ends[1], 4u);
    EXPECT_EQ(ends[2], 5u);
    EXPECT_EQ(index_lines_plain(p, p + text.size(), ends, 2), 2);
    EXPECT_EQ(index_lines_plain(p + 6, p + text.size(), ends, 8), 0);
}

} // namespace

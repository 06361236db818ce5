// The line told on standard error for a rejected text: how the text is
// shown (escaped, cut at 40 bytes) and how the line number is written.

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "message.hpp"

using namespace ctof;

namespace {

shown_text shown(std::string_view raw, bool longer) {
    shown_text t{};
    std::memcpy(t.bytes, raw.data(), raw.size());
    t.size = static_cast<std::uint8_t>(raw.size());
    t.longer = longer;
    return t;
}

// message writes into a buffer longer than message_max, filled with a
// marker, and checks that nothing past message_max bytes was touched: an
// overrun is caught here, before it could do harm in the program.
std::string message(std::uint64_t line, std::string_view why, const shown_text& t) {
    char buf[message_max + 64];
    std::memset(buf, '#', sizeof buf);
    char* end = rejection_message(buf, line, why, t);
    bool in_room = end >= buf && end <= buf + message_max;
    for (std::size_t i = message_max; i < sizeof buf; ++i)
        in_room = in_room && buf[i] == '#';
    EXPECT_TRUE(in_room) << "wrote past message_max bytes";
    if (!in_room)
        return {};
    return {buf, end};
}

struct message_case {
    std::string_view raw;
    bool longer;
    std::string_view want; // the quoted part
};

const message_case cases[] = {
    {"abc", false, "\"abc\""},
    {"1e39", false, "\"1e39\""},
    // Printable ASCII, blank to tilde, stands as it is, but for the
    // backslash and the double quote, which are escaped so that the shown
    // text reads back one way: \x1B as typed is not the byte ESC, and a
    // quote inside does not end the text.
    {" ~az09", false, "\" ~az09\""},
    {"\\", false, "\"\\\\\""},
    {"\"", false, "\"\\\"\""},
    {"a\"b", false, "\"a\\\"b\""},
    {"\\x1B", false, "\"\\\\x1B\""},
    {"\x1b", false, "\"\\x1B\""},
    // Control bytes, DEL and bytes above 0x7F never reach the terminal raw.
    {std::string_view("\x00\x1b[2J", 5), false, "\"\\x00\\x1B[2J\""},
    {"\x7f\x80\xff", false, "\"\\x7F\\x80\\xFF\""},
    {"\t\r\n", false, "\"\\x09\\x0D\\x0A\""},
    // A text that went on past its shown bytes ends with three dots.
    {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", true,
     "\"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa...\""},
    {"", false, "\"\""},
};

TEST(RejectionMessage, ShowsTheTextEscapedAndCut) {
    for (const auto& c : cases) {
        std::string want = "ctof: line 3: not a number: " + std::string(c.want) + "\n";
        EXPECT_EQ(message(3, "not a number", shown(c.raw, c.longer)), want)
            << "raw text of " << c.raw.size() << " bytes";
    }
}

TEST(RejectionMessage, WritesTheLineNumberInFull) {
    auto t = shown("x", false);
    EXPECT_EQ(message(1, "out of range", t), "ctof: line 1: out of range: \"x\"\n");
    EXPECT_EQ(message(18446744073709551615u, "out of range", t),
              "ctof: line 18446744073709551615: out of range: \"x\"\n");
}

// The worst case fills message_max to its last byte: the longest line
// number, the longer reason, 40 bytes that each take four characters and the
// three dots. A byte that takes two (\\, \") or one falls short of it.
TEST(RejectionMessage, TheLongestFillsItsBoundExactly) {
    const std::string_view longest_line = "18446744073709551615";
    const unsigned char fills[] = {0x00, 0x1b, 0x7f, 0x80, 0xff};
    for (std::string_view why : {why_not_a_number, why_out_of_range}) {
        for (unsigned char fill : fills) {
            shown_text t{};
            std::memset(t.bytes, fill, sizeof t.bytes);
            t.size = sizeof t.bytes;
            t.longer = true;
            std::string m = message(18446744073709551615u, why, t);
            std::string want =
                "ctof: line " + std::string(longest_line) + ": " + std::string(why) + ": \"";
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", fill);
            for (std::size_t i = 0; i < sizeof t.bytes; ++i)
                want += hex;
            want += "...\"\n";
            EXPECT_EQ(m, want);
            EXPECT_EQ(m.size(), message_max) << "byte " << unsigned{fill};
        }
    }
    shown_text quotes{};
    std::memset(quotes.bytes, '"', sizeof quotes.bytes);
    quotes.size = sizeof quotes.bytes;
    quotes.longer = true;
    EXPECT_EQ(message(18446744073709551615u, why_not_a_number, quotes).size(),
              message_max - 2 * sizeof quotes.bytes);
}

} // namespace

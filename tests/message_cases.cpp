// The line told on standard error for a rejected text: how the text is
// shown (escaped, cut at 40 bytes) and how the line number is written.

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

std::string message(std::uint64_t line, std::string_view why, const shown_text& t) {
    char buf[message_max];
    char* end = rejection_message(buf, line, why, t);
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
    // Printable ASCII, blank to tilde, stands as it is, quotes and backslashes too.
    {" ~\"\\", false, "\" ~\"\\\""},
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

TEST(RejectionMessage, TheLongestFitsItsBound) {
    shown_text t{};
    std::memset(t.bytes, 0xff, sizeof t.bytes);
    t.size = sizeof t.bytes;
    t.longer = true;
    std::string m = message(18446744073709551615u, "not a number", t);
    EXPECT_LE(m.size(), message_max);
    EXPECT_EQ(m.substr(m.size() - 5), "...\"\n");
}

} // namespace

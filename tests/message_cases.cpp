// SPDX-License-Identifier: MIT
// The line told on standard error for a rejected text: how the text is
// shown (escaped, cut at 40 bytes) and how the line number is written.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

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
    // A hex digit right after an \xHH escape would extend it for a C
    // compiler: it is escaped too, and so is the next; a byte that is no hex
    // digit, or a hex digit after any other byte, stands as it is.
    {"\x1b"
     "A",
     false, "\"\\x1B\\x41\""},
    {std::string_view("a\x00"
                      "2",
                      3),
     false, "\"a\\x00\\x32\""},
    {"\x01"
     "fe0g",
     false, "\"\\x01\\x66\\x65\\x30g\""},
    {"\x7f"
     "G9",
     false, "\"\\x7FG9\""},
    {"\\A\"b", false, "\"\\\\A\\\"b\""},
    // A ? right after a shown ? would begin a trigraph in C before C23
    // (??/ is a backslash there).
    {"?\?/", false, "\"?\\x3F/\""},
    {"a?\?\?=", false, "\"a?\\x3F?=\""},
    {"?a?", false, "\"?a?\""},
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

// read_back reads a shown text (what stands between the quotes) as a reader
// does: by C's rules (trigraphs replaced first, then an \x escape takes
// every hex digit after it) or by Python's and a shell's (an \x escape takes
// at most two). Empty, with ok false, where that reader would not read it
// as a string of bytes.
struct read_result {
    bool ok;
    std::string bytes;
};

read_result read_back(std::string_view shown, bool c_rules) {
    std::string t(shown);
    if (c_rules) {
        constexpr std::string_view trigraphs = "=#(['^)]!|<{>}-~/\\";
        std::string replaced;
        for (std::size_t i = 0; i < t.size(); ++i) {
            std::size_t k = std::string_view::npos;
            if (t.compare(i, 2, "??") == 0 && i + 2 < t.size())
                k = trigraphs.find(t[i + 2]);
            if (k != std::string_view::npos && k % 2 == 0) {
                replaced += trigraphs[k + 1];
                i += 2;
            } else {
                replaced += t[i];
            }
        }
        t = replaced;
    }
    auto hex_value = [](char c) {
        std::string_view digits = "0123456789abcdef";
        std::size_t k = digits.find(static_cast<char>(c | 0x20));
        return c >= '0' && k != std::string_view::npos ? static_cast<int>(k) : -1;
    };
    std::string bytes;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '"')
            return {false, {}}; // it would end the string
        if (t[i] != '\\') {
            bytes += t[i];
            continue;
        }
        if (++i == t.size())
            return {false, {}};
        if (t[i] == '\\' || t[i] == '"') {
            bytes += t[i];
            continue;
        }
        if (t[i] != 'x')
            return {false, {}};
        std::size_t digits = 0;
        int value = 0;
        while (i + 1 < t.size() && hex_value(t[i + 1]) >= 0 && (c_rules || digits < 2)) {
            value = value * 16 + hex_value(t[++i]);
            if (value > 0xFF)
                return {false, {}}; // out of range for a byte
            ++digits;
        }
        if (digits == 0)
            return {false, {}};
        bytes += static_cast<char>(value);
    }
    return {true, bytes};
}

// Every text of one and two bytes, and of three bytes drawn from those next
// to an escape's edges, reads back as itself by both sets of rules.
TEST(RejectionMessage, TheShownTextReadsBackAsTheBytes) {
    std::vector<std::string> texts;
    for (int a = 0; a < 256; ++a) {
        texts.emplace_back(1, static_cast<char>(a));
        for (int b = 0; b < 256; ++b)
            texts.push_back({static_cast<char>(a), static_cast<char>(b)});
    }
    const std::string_view edges("\x00\x1b\x7f\xff?/=\\\"x09afAFgG", 18);
    for (char a : edges)
        for (char b : edges)
            for (char c : edges)
                texts.push_back({a, b, c});
    const std::string_view head = "ctof: line 1: not a number: \"";
    for (const std::string& raw : texts) {
        std::string m = message(1, why_not_a_number, shown(raw, false));
        ASSERT_EQ(m.substr(0, head.size()), head);
        ASSERT_EQ(m.substr(m.size() - 2), "\"\n");
        std::string_view inside =
            std::string_view(m).substr(head.size(), m.size() - head.size() - 2);
        for (bool c_rules : {true, false}) {
            read_result r = read_back(inside, c_rules);
            EXPECT_TRUE(r.ok && r.bytes == raw)
                << (c_rules ? "C" : "Python") << " reads \"" << inside << "\" as "
                << (r.ok ? "other bytes" : "no string");
        }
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

// The failure's line: what failed and the platform's words for the errno,
// within failure_max bytes (nothing past them is touched) whatever the errno,
// known or not.
TEST(FailureMessage, TellsWhatFailedAndWhy) {
    const int errs[] = {EISDIR, ENOSPC, EPIPE, 0, 12345};
    for (std::string_view what : {failed_read, failed_write}) {
        for (int err : errs) {
            char buf[failure_max + 64];
            std::memset(buf, '#', sizeof buf);
            char* end = failure_message(buf, what, err);
            ASSERT_TRUE(end > buf && end <= buf + failure_max) << err;
            for (std::size_t i = failure_max; i < sizeof buf; ++i)
                ASSERT_EQ(buf[i], '#') << "wrote past failure_max bytes, errno " << err;
            std::string why = std::strerror(err);
            EXPECT_EQ(std::string(buf, end),
                      "ctof: " + std::string(what) + ": " + why.substr(0, 80) + "\n");
        }
    }
}

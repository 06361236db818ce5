// SPDX-License-Identifier: MIT
// The output buffer in front of a scripted descriptor: what reaches the
// descriptor, in order and once, whatever count each write takes; a write
// that fails, or takes nothing, is kept as the output's failure and told
// once.

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "io/output.hpp"

using namespace ctof;

namespace {

// A scripted descriptor: each write takes at most take bytes; once fail_at
// bytes have been taken (by default far more than any test writes, so that
// a loop that would write for ever ends), the next write answers answer
// (-1 with errno err, or 0: it takes nothing). A loop that keeps asking
// after that is cut off after a bounded number of calls, with ELOOP, so
// that the test fails rather than spins.
struct sink {
    std::size_t take = static_cast<std::size_t>(-1);
    std::size_t fail_at = 16 * sizeof output::buf;
    long answer = -1;
    int err = ENOSPC;
    std::string got;
    std::size_t calls = 0;
    std::size_t calls_after_failure = 0;
    std::vector<std::size_t> writes; // the count each write took
};
thread_local sink* current = nullptr;

long scripted_write(int, const void* buf, std::size_t size) noexcept {
    sink& s = *current;
    ++s.calls;
    if (s.got.size() >= s.fail_at) {
        if (++s.calls_after_failure > 1000) {
            errno = ELOOP;
            return -1;
        }
        if (s.answer < 0)
            errno = s.err;
        return s.answer;
    }
    std::size_t n = std::min({size, s.take, s.fail_at - s.got.size()});
    s.got.append(static_cast<const char*>(buf), n);
    s.writes.push_back(n);
    return static_cast<long>(n);
}

// An output on the scripted descriptor s; the buffer is too large for the
// stack.
std::unique_ptr<output> scripted(sink& s) {
    current = &s;
    auto out = std::make_unique<output>();
    out->fd = -1;
    out->write = scripted_write;
    return out;
}

std::string pattern(std::size_t n, std::size_t seed = 0) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>('a' + (i * 7 + seed) % 26);
    return s;
}

TEST(Output, ShortWritesDeliverEveryByteOnceInOrder) {
    for (std::size_t take :
         {std::size_t{1}, std::size_t{3}, std::size_t{4096}, sizeof output::buf}) {
        sink s;
        s.take = take;
        auto out = scripted(s);
        std::string want;
        for (std::size_t i = 0; i < 40; ++i) {
            std::string piece = pattern(1 + i * 997 % 5000, i);
            ASSERT_TRUE(put(*out, piece));
            want += piece;
        }
        ASSERT_TRUE(drain(*out)) << "take " << take;
        EXPECT_EQ(s.got, want) << "take " << take;
        EXPECT_EQ(out->size, 0u);
    }
}

// A write that fails, or takes nothing although it was given bytes, after
// some were taken: the output keeps the errno (EIO for a write that takes
// nothing), fails at once from then on without asking the descriptor
// again, and what was taken is a prefix of what was put.
TEST(Output, AFailedOrEmptyWriteIsKeptAndToldOnce) {
    struct failure {
        long answer;
        int err;
        int want_err;
    };
    const failure failures[] = {{-1, ENOSPC, ENOSPC}, {-1, EPIPE, EPIPE}, {0, 0, EIO}};
    for (const failure& f : failures) {
        for (std::size_t fail_at : {std::size_t{0}, std::size_t{1}, std::size_t{1000}}) {
            sink s;
            s.take = 300;
            s.fail_at = fail_at;
            s.answer = f.answer;
            s.err = f.err;
            auto out = scripted(s);
            std::string text = pattern(2000);
            EXPECT_TRUE(put(*out, text));
            EXPECT_FALSE(drain(*out)) << "answer " << f.answer << " at " << fail_at;
            EXPECT_EQ(out->err, f.want_err) << "answer " << f.answer << " at " << fail_at;
            EXPECT_EQ(s.got, text.substr(0, fail_at));
            EXPECT_EQ(s.calls_after_failure, 1u) << "asked again after the failure";
            std::size_t calls = s.calls;
            EXPECT_FALSE(drain(*out));
            EXPECT_FALSE(put(*out, "more"));
            EXPECT_EQ(room(*out, 10), nullptr);
            EXPECT_EQ(s.calls, calls) << "wrote again after the failure";
        }
    }
}

// A text put into a buffer filled to every count around its end, so that
// the text fits, fits exactly, or does not fit and the buffer is written out
// first: every byte arrives once and in order.
TEST(Output, ATextAtEveryFillAroundTheEnd) {
    const std::string prompt = "\nType temperature in degrees centrigrade:";
    for (std::size_t fill = sizeof output::buf - 2 * prompt.size(); fill <= sizeof output::buf;
         ++fill) {
        sink s;
        auto out = scripted(s);
        std::string before = pattern(fill);
        ASSERT_TRUE(put(*out, before));
        EXPECT_TRUE(put(*out, prompt)) << "fill " << fill;
        EXPECT_EQ(out->err, 0) << "fill " << fill;
        EXPECT_TRUE(drain(*out)) << "fill " << fill;
        EXPECT_EQ(s.got, before + prompt) << "fill " << fill;
    }
}

// The same with the descriptor failing at the write that makes room: put
// fails, the failure is kept, and nothing of the text is written.
TEST(Output, ATextThatNeedsAFailingWrite) {
    const std::string prompt = "\nType temperature in degrees centrigrade:";
    for (std::size_t fill = sizeof output::buf - prompt.size() + 1; fill <= sizeof output::buf;
         ++fill) {
        sink s;
        s.fail_at = 0;
        auto out = scripted(s);
        ASSERT_TRUE(put(*out, pattern(fill)));
        EXPECT_FALSE(put(*out, prompt)) << "fill " << fill;
        EXPECT_EQ(out->err, ENOSPC) << "fill " << fill;
        EXPECT_EQ(s.got, "");
        EXPECT_EQ(s.calls, 1u) << "fill " << fill;
    }
}

// A text longer than the whole buffer goes through in pieces.
TEST(Output, ATextLongerThanTheBuffer) {
    for (std::size_t fill : {std::size_t{0}, std::size_t{1}, sizeof output::buf - 1}) {
        sink s;
        auto out = scripted(s);
        std::string before = pattern(fill);
        std::string text = pattern(2 * sizeof output::buf + 5, 3);
        ASSERT_TRUE(put(*out, before));
        EXPECT_TRUE(put(*out, text)) << "fill " << fill;
        EXPECT_TRUE(drain(*out));
        EXPECT_EQ(s.got, before + text) << "fill " << fill;
    }
}

// Written out in pieces for an ending, texts that each begin with a line
// feed arrive whole, every piece at most the size asked for and, but for a
// text longer than that, each ending just before a line feed (or at the end
// of what was held): a descriptor that stops after any piece has whole texts.
TEST(Output, PiecesEndOnWholeTexts) {
    const std::string prompt = "\nType temperature in degrees centrigrade:";
    const std::string answer = "The temperature in degrees fahrenheit is 98.599998" + prompt;
    struct fixture {
        std::string held;
        std::size_t piece;
    };
    const fixture fixtures[] = {
        {prompt + answer, 512}, // less than a piece: one write
        {prompt +
             [&] { // many pieces, a cut in each
                 std::string s;
                 for (int i = 0; i < 700; ++i)
                     s += i % 5 == 0 ? prompt : answer;
                 return s;
             }(),
         4096},
        {answer.substr(0, 50) + prompt + answer, 100},  // starting inside a text
        {prompt + std::string(300, 'x') + prompt, 128}, // a text longer than a piece
    };
    for (const fixture& f : fixtures) {
        sink s;
        auto out = scripted(s);
        ASSERT_TRUE(put(*out, f.held));
        EXPECT_TRUE(drain_texts(*out, f.piece, '\n'));
        EXPECT_EQ(s.got, f.held);
        EXPECT_EQ(out->size, 0u);
        std::size_t at = 0;
        for (std::size_t n : s.writes) {
            EXPECT_LE(n, f.piece);
            at += n;
            bool whole = at == f.held.size() || f.held[at] == '\n';
            bool long_text = n == f.piece && f.held.find('\n', at - n + 1) >= at;
            EXPECT_TRUE(whole || long_text) << "a piece ends at " << at;
        }
    }
}

// A descriptor that takes a piece in part: the rest of it is written next,
// and the output, kept whole, goes on from there.
TEST(Output, PiecesTakenInPart) {
    const std::string held = pattern(5000);
    for (std::size_t take : {std::size_t{1}, std::size_t{333}, std::size_t{4096}}) {
        sink s;
        s.take = take;
        auto out = scripted(s);
        ASSERT_TRUE(put(*out, held));
        EXPECT_TRUE(drain_texts(*out, 512, 'a'));
        EXPECT_EQ(s.got, held) << "take " << take;
    }
}

} // namespace

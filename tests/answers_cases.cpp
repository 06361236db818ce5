// SPDX-License-Identifier: MIT
// A block's answers as they reach the output: each value's result text, its
// six decimals and the next prompt, in order, stopping before a value with
// no result to show; a failing output is told.

#include <cerrno>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "answers/answers.hpp"
#include "answers/format_fixed6.hpp"
#include "text/reader.hpp"

using namespace ctof;

namespace {

std::string got;
long take_all(int, const void* buf, std::size_t size) noexcept {
    got.append(static_cast<const char*>(buf), size);
    return static_cast<long>(size);
}
long refuse(int, const void*, std::size_t) noexcept {
    errno = ENOSPC;
    return -1;
}

std::unique_ptr<output> scripted(write_fn write) {
    got.clear();
    auto out = std::make_unique<output>();
    out->fd = -1;
    out->write = write;
    return out;
}

std::string answer_text(float f) {
    char digits[fixed6_max];
    return std::string(result) + std::string(digits, format_fixed6(digits, f)) +
           std::string(prompt);
}

constexpr float inf = std::numeric_limits<float>::infinity();

// The values the common road takes and the others (large, tiny, negative
// zero, NaN), one block up to the longest, and an infinite value anywhere.
TEST(Answers, EachValueInOrderUpToTheFirstInfinite) {
    struct fixture {
        std::vector<float> values;
        int stop; // the first infinite value's place, or the count
    };
    std::vector<float> longest(block_max);
    for (int i = 0; i < block_max; ++i)
        longest[static_cast<std::size_t>(i)] = static_cast<float>(i) * 1.8f - 40.0f;
    std::vector<float> longest_cut = longest;
    longest_cut[block_max - 1] = -inf;
    const fixture fixtures[] = {
        {{98.6f}, 1},
        {{98.6f, -40.0f, 1e30f, -0.0f, 1e-7f, std::nanf(""), 212.0f}, 7},
        {{inf}, 0},
        {{98.6f, inf, 32.0f}, 1},
        {{3.4e38f, -3.4e38f, -inf}, 2},
        {longest, block_max},
        {longest_cut, block_max - 1},
    };
    for (const fixture& f : fixtures) {
        auto out = scripted(take_all);
        int n = static_cast<int>(f.values.size());
        EXPECT_EQ(write_answers(*out, f.values.data(), n), f.stop);
        ASSERT_TRUE(drain(*out));
        std::string want;
        for (int i = 0; i < f.stop; ++i)
            want += answer_text(f.values[static_cast<std::size_t>(i)]);
        EXPECT_EQ(got, want) << "values " << n << ", stop " << f.stop;
    }
}

// A block that does not fit in what the output holds makes it write out,
// and that write fails: nothing is answered, and the failure is kept.
TEST(Answers, AFailingOutputIsTold) {
    auto out = scripted(refuse);
    out->size = sizeof output::buf - 10;
    const float values[] = {98.6f, -40.0f};
    EXPECT_EQ(write_answers(*out, values, 2), -1);
    EXPECT_EQ(out->err, ENOSPC);
}

} // namespace

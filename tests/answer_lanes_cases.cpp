// SPDX-License-Identifier: MIT
// The answer lanes against their one-value reference (format_common and the
// text between answers): runs of values the lanes take, at every length and
// start up to a few vectors, each run also cut by a value they do not take
// at every place; each by every way the processor can take. The bytes
// before the first answer must stay the result text they are stored over.

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "answers/answer_lanes.hpp"
#include "answers/answers.hpp"
#include "lanes/plain_lanes.hpp"

namespace {

using namespace ctof;

using way = const float* (*)(char*&, const float*, const float*) noexcept;

std::vector<way> ways() {
    std::vector<way> all = {put_common_narrow, put_common};
    if (wide_lanes_at_hand())
        all.push_back(put_common_wide);
    return all;
}

constexpr float inf = std::numeric_limits<float>::infinity();

// Values the lanes take: each sign, one to three digits, the bounds 1/2
// and the float below 1000, decimals that round up into the integer part
// (0.99999994 to 1.000000, 9.9999995 to 10.000000, 99.999996 to
// 100.000000), an exact tie (1/128: 0.0078125 more than 2), and ordinary
// temperatures.
const float taken[] = {98.6f,      -40.0f,      212.0f,      0.5f,        -0.5f,
                       999.99994f, -999.99994f, 0.99999994f, 9.9999995f,  -99.999996f,
                       2.0078125f, 2.0234375f,  100.0f,      -100.0f,     10.0f,
                       -9.5f,      0.70000005f, 123.456f,    -17.777779f, 37.0f,
                       1.0f,       -1.0000001f, 500.00003f,  32.0f,       -0.50000006f};

// Values they do not take.
const float declined[] = {1000.0f,       0.49999997f, 0.0f, -0.0f,   1e30f,  -1e-40f,
                          std::nanf(""), inf,         -inf, 1234.5f, -3e38f, 0.25f};

// answers writes the answers by a way to the values, after the result
// text, and returns what it wrote from the result text on, and where it
// stopped.
std::string answers(way w, const std::vector<float>& values, std::size_t& stop) {
    std::vector<char> buf(result.size() + (values.size() + 1) * answer_max);
    std::memcpy(buf.data(), result.data(), result.size());
    char* p = buf.data() + result.size();
    const float* f = values.data();
    const float* end = w(p, f, f + values.size());
    stop = static_cast<std::size_t>(end - f);
    return std::string(buf.data(), p);
}

TEST(AnswerLanes, EveryRunAsTheReferenceWritesIt) {
    for (way w : ways()) {
        for (std::size_t start = 0; start < std::size(taken); ++start) {
            for (std::size_t n = 0; n <= 40; ++n) {
                std::vector<float> values;
                for (std::size_t i = 0; i < n; ++i)
                    values.push_back(taken[(start + i) % std::size(taken)]);
                std::size_t want_stop = 0;
                std::size_t got_stop = 0;
                std::string want = answers(put_common_one, values, want_stop);
                ASSERT_EQ(want_stop, n);
                ASSERT_EQ(answers(w, values, got_stop), want) << "start " << start << " n " << n;
                ASSERT_EQ(got_stop, n);
            }
        }
    }
}

// A value the lanes do not take stops them there, wherever it stands in
// its vector: what comes before is written, nothing after.
TEST(AnswerLanes, StopAtTheFirstValueTheyDoNotTake) {
    for (way w : ways()) {
        for (float d : declined) {
            for (std::size_t n = 1; n <= 24; ++n) {
                for (std::size_t at = 0; at < n; ++at) {
                    std::vector<float> values;
                    for (std::size_t i = 0; i < n; ++i)
                        values.push_back(i == at ? d : taken[i % std::size(taken)]);
                    std::size_t want_stop = 0;
                    std::size_t got_stop = 0;
                    std::string want = answers(put_common_one, values, want_stop);
                    ASSERT_EQ(want_stop, at);
                    ASSERT_EQ(answers(w, values, got_stop), want)
                        << "value " << d << " at " << at << " of " << n;
                    ASSERT_EQ(got_stop, at);
                }
            }
        }
    }
}

// Random values the lanes take, many vectors long, every bit of the
// fraction in play.
TEST(AnswerLanes, RandomRuns) {
    std::mt19937 random(19);
    std::uniform_real_distribution<float> magnitude(0.5f, 1000.0f);
    for (way w : ways()) {
        for (int run = 0; run < 200; ++run) {
            std::vector<float> values(1 + random() % 300);
            for (float& v : values)
                v = (random() & 1) != 0 ? -magnitude(random) : magnitude(random);
            std::size_t want_stop = 0;
            std::size_t got_stop = 0;
            std::string want = answers(put_common_one, values, want_stop);
            ASSERT_EQ(answers(w, values, got_stop), want) << "run " << run;
            ASSERT_EQ(got_stop, want_stop);
        }
    }
}

} // namespace

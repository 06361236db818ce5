// SPDX-License-Identifier: MIT
// format_fixed6 against std::to_chars(double, fixed, 6) on the same inputs,
// one set for each of format_fixed6's roads and one of them all:
//
//  - typical: the Fahrenheit values of Celsius -100.00 .. 100.00 in steps of
//    0.01, about -148 .. 212, in a shuffled order (the common road);
//  - large: values from 1000 to 2^23, integer parts of four to seven digits,
//    spread evenly over the powers of ten, with fractions;
//  - near_zero: values spread evenly over -1/2 .. 1/2, as results near zero
//    are (below 1/2);
//  - integers: floats of 2^23 and more with uniformly random bits;
//  - random: finite floats with uniformly random bit patterns, so half are
//    below one in magnitude and most of the rest are huge integers.
//
// Compare items_per_second of the two functions on the same input set. For
// instructions a call, run it under callgrind with
// --toggle-collect='ctof::format_fixed6*' and one set's filter, and divide by
// the calls that callgrind counts.
//
// The answers' lanes (answers/answer_lanes) are timed on the typical set's
// values of their road, a block at a time as the program writes them, each
// way apart: answers/one (format_common's way, value by value),
// answers/narrow and answers/wide (skipped where the processor lacks the
// wide unit).

#include "answers/answer_lanes.hpp"
#include "answers/answers.hpp"
#include "answers/format_fixed6.hpp"
#include "text/reader.hpp"
#include "unit/vector_unit.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

using namespace ctof;

namespace {

const std::vector<float>& typical() {
    static const std::vector<float> in = [] {
        std::vector<float> v;
        for (int i = -10000; i <= 10000; ++i)
            v.push_back(static_cast<float>(i / 100.0 * 9 / 5 + 32));
        std::shuffle(v.begin(), v.end(), std::mt19937(1));
        return v;
    }();
    return in;
}

const std::vector<float>& large() {
    static const std::vector<float> in = [] {
        std::vector<float> v;
        std::mt19937 gen(3);
        std::uniform_real_distribution<double> digits(3, 7);
        while (v.size() < 20000) {
            float f = static_cast<float>(std::pow(10.0, digits(gen)));
            if (f < 0x1p23f)
                v.push_back(f);
        }
        return v;
    }();
    return in;
}

const std::vector<float>& near_zero() {
    static const std::vector<float> in = [] {
        std::vector<float> v;
        std::mt19937 gen(4);
        std::uniform_real_distribution<float> spread(-0.5f, 0.5f);
        while (v.size() < 20000) {
            float f = spread(gen);
            if (std::fabs(f) < 0.5f)
                v.push_back(f);
        }
        return v;
    }();
    return in;
}

const std::vector<float>& integers() {
    static const std::vector<float> in = [] {
        std::vector<float> v;
        std::mt19937 gen(5);
        while (v.size() < 20000) {
            float f = std::bit_cast<float>(static_cast<std::uint32_t>(gen()));
            if (std::isfinite(f) && std::fabs(f) >= 0x1p23f)
                v.push_back(f);
        }
        return v;
    }();
    return in;
}

const std::vector<float>& random_finite() {
    static const std::vector<float> in = [] {
        std::vector<float> v;
        std::mt19937 gen(2);
        while (v.size() < 20000) {
            float f = std::bit_cast<float>(static_cast<std::uint32_t>(gen()));
            if (std::isfinite(f))
                v.push_back(f);
        }
        return v;
    }();
    return in;
}

char* with_to_chars(char* out, float value) {
    char* last = out + 400;
    return std::to_chars(out, last, static_cast<double>(value), std::chars_format::fixed, 6).ptr;
}

template <char* (*format)(char*, float)>
void run(benchmark::State& state, const std::vector<float>& (*inputs)()) {
    const std::vector<float>& in = inputs();
    char buf[400];
    for (auto _ : state) {
        for (float v : in) {
            char* end = format(buf, v);
            benchmark::DoNotOptimize(end);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(in.size()));
}

void fixed6(benchmark::State& state, const std::vector<float>& (*inputs)()) {
    run<format_fixed6>(state, inputs);
}

void to_chars_double(benchmark::State& state, const std::vector<float>& (*inputs)()) {
    run<with_to_chars>(state, inputs);
}

using common_way = const float* (*)(char*&, const float*, const float*) noexcept;

// The typical set less its values below 1/2 in magnitude, which the lanes
// leave to format_fixed6: every value on the lanes' road.
const std::vector<float>& common() {
    static const std::vector<float> in = [] {
        std::vector<float> v;
        for (float f : typical())
            if (std::fabs(f) >= 0.5f)
                v.push_back(f);
        return v;
    }();
    return in;
}

// answers writes the common set's answers a block at a time into one
// block's room, as write_answers does, the result text standing before it.
void answers(benchmark::State& state, common_way way) {
    if (way == put_common_wide && !wide_lanes_at_hand()) {
        state.SkipWithError("no wide unit on this processor");
        return;
    }
    const std::vector<float>& in = common();
    static char room[result.size() + block_max * answer_max];
    const std::size_t blocks = in.size() / block_max;
    for (auto _ : state) {
        for (std::size_t b = 0; b < blocks; ++b) {
            char* p = room + result.size();
            const float* f = in.data() + b * block_max;
            const float* stop = way(p, f, f + block_max);
            benchmark::DoNotOptimize(stop);
            benchmark::DoNotOptimize(p);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(blocks * block_max));
}

BENCHMARK_CAPTURE(answers, one, put_common_one);
BENCHMARK_CAPTURE(answers, narrow, put_common_narrow);
BENCHMARK_CAPTURE(answers, wide, put_common_wide);

BENCHMARK_CAPTURE(fixed6, typical, typical);
BENCHMARK_CAPTURE(to_chars_double, typical, typical);
BENCHMARK_CAPTURE(fixed6, large, large);
BENCHMARK_CAPTURE(to_chars_double, large, large);
BENCHMARK_CAPTURE(fixed6, near_zero, near_zero);
BENCHMARK_CAPTURE(to_chars_double, near_zero, near_zero);
BENCHMARK_CAPTURE(fixed6, integers, integers);
BENCHMARK_CAPTURE(to_chars_double, integers, integers);
BENCHMARK_CAPTURE(fixed6, random, random_finite);
BENCHMARK_CAPTURE(to_chars_double, random, random_finite);

} // namespace

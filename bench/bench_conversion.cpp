// SPDX-License-Identifier: MIT
// Throughput of to_fahrenheit beside the x87 extended-precision expression it
// reproduces, over the same inputs in one run: ordinary temperatures
// (hundredths from -300.00 to 300.00 drawn at random, and the same range in
// order in a plain loop) and random bit patterns.
//   build/dev/bench/bench_conversion --benchmark_repetitions=5
//       --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include <bit>
#include <cfloat>
#include <cstdint>
#include <random>
#include <vector>

#include <ctof/fahrenheit.hpp>

#include "x87_rule.hpp"

using namespace ctof;

namespace {

constexpr std::size_t count = 4096;

std::vector<float> ordinary_inputs() {
    std::mt19937 gen(1);
    std::uniform_int_distribution<int> hundredths(-30000, 30000);
    std::vector<float> v(count);
    for (float& x : v)
        x = static_cast<float>(hundredths(gen)) / 100.0f;
    return v;
}

std::vector<float> random_bit_inputs() {
    std::mt19937 gen(2);
    std::vector<float> v(count);
    for (float& x : v)
        x = std::bit_cast<float>(static_cast<std::uint32_t>(gen()));
    return v;
}

template <class Convert>
void run(benchmark::State& state, const std::vector<float>& in, Convert convert) {
    std::vector<float> out(in.size());
    for (auto _ : state) {
        for (std::size_t i = 0; i < in.size(); ++i)
            out[i] = convert(in[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(in.size()));
}

// A plain loop over every hundredth from -300.00 to 300.00, in order, as a
// caller converting a table would write it.
std::vector<float> hundredths_in_order() {
    std::vector<float> v;
    for (int i = -30000; i <= 30000; ++i)
        v.push_back(static_cast<float>(i) / 100.0f);
    return v;
}

template <class Convert>
void plain_loop(benchmark::State& state, Convert convert) {
    run(state, hundredths_in_order(), convert);
}

// Each conversion twice: inlined into the loop, as a caller that includes
// the header gets it, and behind a direct call to a function that is not
// inlined, as a function of a library would be. Each variant is its own
// lambda, so that run is instantiated for it and calls nothing through a
// pointer.
[[gnu::noinline]] float to_fahrenheit_call(float c) {
    return to_fahrenheit(c);
}

void to_fahrenheit_inline_ordinary(benchmark::State& state) {
    run(state, ordinary_inputs(), [](float c) { return to_fahrenheit(c); });
}
void to_fahrenheit_inline_random_bits(benchmark::State& state) {
    run(state, random_bit_inputs(), [](float c) { return to_fahrenheit(c); });
}
void to_fahrenheit_call_ordinary(benchmark::State& state) {
    run(state, ordinary_inputs(), [](float c) { return to_fahrenheit_call(c); });
}
void to_fahrenheit_call_random_bits(benchmark::State& state) {
    run(state, random_bit_inputs(), [](float c) { return to_fahrenheit_call(c); });
}
void to_fahrenheit_plain_loop(benchmark::State& state) {
    plain_loop(state, [](float c) { return to_fahrenheit(c); });
}
BENCHMARK(to_fahrenheit_inline_ordinary);
BENCHMARK(to_fahrenheit_inline_random_bits);
BENCHMARK(to_fahrenheit_call_ordinary);
BENCHMARK(to_fahrenheit_call_random_bits);
BENCHMARK(to_fahrenheit_plain_loop);

#if LDBL_MANT_DIG == 64
[[gnu::noinline]] float x87_fahrenheit_call(float c) {
    return x87_fahrenheit(c);
}

void x87_inline_ordinary(benchmark::State& state) {
    run(state, ordinary_inputs(), [](float c) { return x87_fahrenheit(c); });
}
void x87_inline_random_bits(benchmark::State& state) {
    run(state, random_bit_inputs(), [](float c) { return x87_fahrenheit(c); });
}
void x87_call_ordinary(benchmark::State& state) {
    run(state, ordinary_inputs(), [](float c) { return x87_fahrenheit_call(c); });
}
void x87_call_random_bits(benchmark::State& state) {
    run(state, random_bit_inputs(), [](float c) { return x87_fahrenheit_call(c); });
}
void x87_plain_loop(benchmark::State& state) {
    plain_loop(state, [](float c) { return x87_fahrenheit(c); });
}
BENCHMARK(x87_inline_ordinary);
BENCHMARK(x87_inline_random_bits);
BENCHMARK(x87_call_ordinary);
BENCHMARK(x87_call_random_bits);
BENCHMARK(x87_plain_loop);
#endif

} // namespace

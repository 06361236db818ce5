// SPDX-License-Identifier: MIT
// Throughput of the conversion beside the x87 extended-precision expression
// it reproduces, over the same inputs in one run, in each of the four
// rounding modes (the benchmark's argument, named in its label): the batch
// call over a span, and the scalar call inlined into a loop and behind a
// call, on ordinary temperatures (hundredths from -300.00 to 300.00 drawn at
// random) and on random bit patterns; where the batch call takes AVX2, its
// lanes compiled for the target alone too, as a processor without AVX2
// runs them. Build it at the optimisation a library user has (-O2) as well
// as the bench preset's:
//   build/bench/bench/bench_conversion --benchmark_repetitions=5
//       --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include <bit>
#include <cfenv>
#include <cfloat>
#include <cstdint>
#include <random>
#include <span>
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

struct mode {
    int value;
    const char* name;
};

// The modes this platform has; the argument of each benchmark indexes it.
const std::vector<mode>& modes() {
    static const std::vector<mode> all = {
        {FE_TONEAREST, "to nearest"},
#ifdef FE_UPWARD
        {FE_UPWARD, "upward"},
#endif
#ifdef FE_DOWNWARD
        {FE_DOWNWARD, "downward"},
#endif
#ifdef FE_TOWARDZERO
        {FE_TOWARDZERO, "toward zero"},
#endif
    };
    return all;
}

// run times convert(in, out) over the inputs with the benchmark's rounding
// mode in force, and restores rounding to nearest.
template <class Convert>
void run(benchmark::State& state, const std::vector<float>& in, Convert convert) {
    mode m = modes()[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(m.name);
    std::vector<float> out(in.size());
    if (std::fesetround(m.value) != 0) {
        state.SkipWithError("the platform refuses this rounding mode");
        return;
    }
    for (auto _ : state) {
        convert(in, out);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    std::fesetround(FE_TONEAREST);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(in.size()));
}

// Each scalar conversion twice: inlined into the loop, as a caller that
// includes the header gets it, and behind a direct call to a function that
// is not inlined, as a function of a library would be. Each variant is its
// own function, so that run is instantiated for it and calls nothing
// through a pointer.
//
// Both wrappers, this one and x87_fahrenheit_call, start a 64-byte line of
// code, so that the ratio compares the code and not where the linker
// happened to put each: a function that starts late in a line can take one
// more line to fetch on its straight path. Build with -DCALL_OFFSET=N (16,
// 32 or 48) to start both N bytes into a line instead.
#ifndef CALL_OFFSET
#define CALL_OFFSET 0
#endif
#define CALL_PLACEMENT                                                                             \
    gnu::noinline, gnu::aligned(64), gnu::patchable_function_entry(CALL_OFFSET, CALL_OFFSET)
[[CALL_PLACEMENT]] float to_fahrenheit_call(float c) {
    return to_fahrenheit(c);
}

template <class One>
auto each(One one) {
    return [one](const std::vector<float>& in, std::vector<float>& out) {
        for (std::size_t i = 0; i < in.size(); ++i)
            out[i] = one(in[i]);
    };
}

void batch(const std::vector<float>& in, std::vector<float>& out) {
    to_fahrenheit(std::span<const float>(in), std::span<float>(out));
}

void batch_ordinary(benchmark::State& state) {
    run(state, ordinary_inputs(), batch);
}
void batch_random_bits(benchmark::State& state) {
    run(state, random_bit_inputs(), batch);
}

#ifdef CTOF_LANES_AVX2
// The batch call's way for a processor without AVX2, where it would take
// AVX2: its lanes compiled for the target alone.
void target_lanes(const std::vector<float>& in, std::vector<float>& out) {
    detail::batch_lanes(in.data(), out.data(), in.size());
}
void batch_target_lanes_ordinary(benchmark::State& state) {
    run(state, ordinary_inputs(), target_lanes);
}
void batch_target_lanes_random_bits(benchmark::State& state) {
    run(state, random_bit_inputs(), target_lanes);
}
#endif
void scalar_inline_ordinary(benchmark::State& state) {
    run(state, ordinary_inputs(), each([](float c) { return to_fahrenheit(c); }));
}
void scalar_inline_random_bits(benchmark::State& state) {
    run(state, random_bit_inputs(), each([](float c) { return to_fahrenheit(c); }));
}
void scalar_call_ordinary(benchmark::State& state) {
    run(state, ordinary_inputs(), each([](float c) { return to_fahrenheit_call(c); }));
}
void scalar_call_random_bits(benchmark::State& state) {
    run(state, random_bit_inputs(), each([](float c) { return to_fahrenheit_call(c); }));
}

// The argument of every benchmark: each rounding mode the platform has.
void each_mode(benchmark::internal::Benchmark* b) {
    for (std::size_t i = 0; i < modes().size(); ++i)
        b->Arg(static_cast<std::int64_t>(i));
}

BENCHMARK(batch_ordinary)->Apply(each_mode);
BENCHMARK(batch_random_bits)->Apply(each_mode);
#ifdef CTOF_LANES_AVX2
BENCHMARK(batch_target_lanes_ordinary)->Apply(each_mode);
BENCHMARK(batch_target_lanes_random_bits)->Apply(each_mode);
#endif
BENCHMARK(scalar_inline_ordinary)->Apply(each_mode);
BENCHMARK(scalar_inline_random_bits)->Apply(each_mode);
BENCHMARK(scalar_call_ordinary)->Apply(each_mode);
BENCHMARK(scalar_call_random_bits)->Apply(each_mode);

#if LDBL_MANT_DIG == 64
[[CALL_PLACEMENT]] float x87_fahrenheit_call(float c) {
    return x87_fahrenheit(c);
}

void x87_inline_ordinary(benchmark::State& state) {
    run(state, ordinary_inputs(), each([](float c) { return x87_fahrenheit(c); }));
}
void x87_inline_random_bits(benchmark::State& state) {
    run(state, random_bit_inputs(), each([](float c) { return x87_fahrenheit(c); }));
}
void x87_call_ordinary(benchmark::State& state) {
    run(state, ordinary_inputs(), each([](float c) { return x87_fahrenheit_call(c); }));
}
void x87_call_random_bits(benchmark::State& state) {
    run(state, random_bit_inputs(), each([](float c) { return x87_fahrenheit_call(c); }));
}
BENCHMARK(x87_inline_ordinary)->Apply(each_mode);
BENCHMARK(x87_inline_random_bits)->Apply(each_mode);
BENCHMARK(x87_call_ordinary)->Apply(each_mode);
BENCHMARK(x87_call_random_bits)->Apply(each_mode);
#endif

} // namespace

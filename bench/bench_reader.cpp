// SPDX-License-Identifier: MIT
// Reading everyday numbers, one a line ("-12.34\n", -100.00 to 100.00):
// read_block, and its index and lanes alone (the narrow way and the one
// chosen at start-up), against std::from_chars and strtof on the same text,
// in one run. Each reports the time per_number; their ratio is the figure to compare.
//     build/dev/bench/bench_reader --benchmark_repetitions=3

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include <benchmark/benchmark.h>

#include "index/line_index.hpp"
#include "io/input.hpp"
#include "lanes/plain_lanes.hpp"
#include "text/reader.hpp"

using namespace ctof;

namespace {

constexpr int count = 4096;

std::string typical_text() {
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> hundredths(-10000, 10000);
    std::string text;
    char line[16];
    for (int i = 0; i < count; ++i) {
        int v = hundredths(rng);
        int a = v < 0 ? -v : v;
        std::snprintf(line, sizeof line, "%s%d.%02d\n", v < 0 ? "-" : "", a / 100, a % 100);
        text += line;
    }
    return text;
}

void set_counters(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * count);
    // Seconds per number, shown with an SI prefix (n: nanoseconds).
    state.counters["per_number"] = benchmark::Counter(
        count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void bm_read_block(benchmark::State& state) {
    std::string text = typical_text();
    auto in = std::make_unique<input>();
    in->fd = -1; // never read: the whole text is held, and exactly count numbers are taken
    std::memcpy(in->buf, text.data(), text.size());
    in->end = text.size();
    reader rd{in.get()};
    reading block[block_max];
    float values[block_max];
    bool numbers = true;
    for (auto _ : state) {
        in->pos = 0;
        for (int taken = 0; taken < count;) {
            int n = read_block(rd, block, values);
            for (int i = 0; i < n; ++i)
                numbers &= block[i].kind == outcome::number;
            benchmark::DoNotOptimize(block);
            benchmark::DoNotOptimize(values);
            taken += n;
        }
    }
    // Exactly the numbers held were taken: at most the last line feed is
    // left.
    if (!numbers || in->err != 0 || in->end - in->pos > 1)
        state.SkipWithError("the reader did not take the numbers held");
    set_counters(state);
}

// The reader's two stages alone over the same lines, by one way of the lanes:
// the index of up to 128 line feeds, then the lanes' reading of those lines.
using lanes_way = int (*)(const unsigned char*, std::uint32_t, const std::uint32_t*, int,
                          const unsigned char*, float*) noexcept;

void bm_index_and_lanes(benchmark::State& state, lanes_way way) {
    std::string text = "\n\n\n\n\n\n\n\n" + typical_text(); // eight bytes before the first line
    auto lo = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* e = lo + text.size();
    std::uint32_t ends[index_max + index_slack];
    float values[plain_max];
    bool all = true;
    for (auto _ : state) {
        const unsigned char* p = lo + 8;
        for (int taken = 0; taken < count;) {
            int k = index_lines(p, e, ends, plain_max);
            if (k == 0)
                break;
            int n = way(p, 0, ends, k, lo, values);
            all &= n == k && k > 0;
            benchmark::DoNotOptimize(values);
            taken += k;
            p += ends[k - 1] + 1;
        }
    }
    if (!all)
        state.SkipWithError("the lanes declined a plain number");
    set_counters(state);
}

void bm_from_chars(benchmark::State& state) {
    std::string text = typical_text();
    const char* end = text.data() + text.size();
    for (auto _ : state) {
        const char* p = text.data();
        for (int i = 0; i < count; ++i) {
            while (*p == '\n')
                ++p;
            float f;
            p = std::from_chars(p, end, f).ptr;
            benchmark::DoNotOptimize(f);
        }
    }
    set_counters(state);
}

void bm_strtof(benchmark::State& state) {
    std::string text = typical_text();
    for (auto _ : state) {
        char* p = text.data();
        for (int i = 0; i < count; ++i) {
            float f = std::strtof(p, &p);
            benchmark::DoNotOptimize(f);
        }
    }
    set_counters(state);
}

} // namespace

BENCHMARK(bm_read_block);
BENCHMARK_CAPTURE(bm_index_and_lanes, narrow, read_plain_narrow);
BENCHMARK_CAPTURE(bm_index_and_lanes, chosen, read_plain);
BENCHMARK(bm_from_chars);
BENCHMARK(bm_strtof);

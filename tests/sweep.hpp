// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

// The patterns are taken in chunks of 2^20, the top 12 bits of a pattern
// its chunk's index: the sign, the exponent and the fraction's top 3 bits.
inline constexpr unsigned sweep_chunk_bits = 20;

// The fixed sample of a sweep that cannot take every pattern: one chunk in
// eight, one for each sign and exponent, the fraction's top 3 bits turning
// with the exponent's low 3. sample_chunk(n) is the index of its n-th chunk.
inline constexpr std::uint32_t sample_chunks = 1u << 9;
constexpr std::uint32_t sample_chunk(std::uint32_t n) noexcept {
    return n << 3 | (n & 7);
}
constexpr bool in_sample(std::uint32_t bits) noexcept {
    std::uint32_t c = bits >> sweep_chunk_bits;
    return (c & 7) == (c >> 3 & 7);
}

// sweep_bits calls visit(acc, bits) once for every 32-bit pattern, or with
// sample set for every pattern of the fixed sample, from
// std::thread::hardware_concurrency() threads (at least one) taking chunks in
// turn. Each thread has its own Acc, default-constructed; merge(total, part)
// folds them into the returned total, in no fixed order, so merge must not
// depend on the order.
template <class Acc, class Visit, class Merge>
Acc sweep_bits(Visit visit, Merge merge, bool sample = false) {
    constexpr std::uint64_t chunk = std::uint64_t{1} << sweep_chunk_bits;
    const std::uint32_t chunks = sample ? sample_chunks : 1u << (32 - sweep_chunk_bits);
    // The chunks' count fits in 32 bits: a 32-bit counter needs no 64-bit
    // atomics, which 32-bit ARM (armel), MIPS, m68k and sh4 lack in hardware
    // and GCC leaves to libatomic there.
    std::atomic<std::uint32_t> next{0};
    std::mutex lock;
    Acc total{};
    auto work = [&] {
        Acc acc{};
        for (std::uint32_t n; (n = next.fetch_add(1)) < chunks;) {
            std::uint64_t c = sample ? sample_chunk(n) : n;
            for (std::uint64_t i = c * chunk; i < (c + 1) * chunk; ++i)
                visit(acc, static_cast<std::uint32_t>(i));
        }
        std::lock_guard<std::mutex> hold(lock);
        merge(total, acc);
    };
    unsigned n = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < n; ++t)
        threads.emplace_back(work);
    for (auto& t : threads)
        t.join();
    return total;
}

// keep_lowest inserts x into v, which holds the lowest finds of a sweep in
// order by less, and drops the highest beyond n: what a sweep reports of its
// many finds, the same whatever the order in which threads merge them.
template <class T, class Less>
void keep_lowest(std::vector<T>& v, T x, std::size_t n, Less less) {
    v.insert(std::upper_bound(v.begin(), v.end(), x, less), std::move(x));
    if (v.size() > n)
        v.pop_back();
}

// SPDX-License-Identifier: MIT
#include "index/line_index.hpp"

#include <bit>
#include <cstddef>
#include <cstring>

#include "unit/vector_unit.hpp"

namespace ctof {

namespace {

// Sixteen bytes as one vector: GCC and Clang compile its comparison for the
// processor's vector unit, or as plain code where there is none.
using bytes16 = unsigned char __attribute__((vector_size(16)));

// line_feeds returns one bit a byte of the sixteen at p, set for a line
// feed, the first byte in bit 0.
inline std::uint32_t line_feeds(const unsigned char* p) {
    bytes16 v;
    std::memcpy(&v, p, sizeof v);
    auto lf = v == '\n'; // each byte all ones for a line feed, else zero
#if defined(__SSE2__)
    using chars16 = char __attribute__((vector_size(16)));
    return static_cast<std::uint32_t>(__builtin_ia32_pmovmskb128(reinterpret_cast<chars16>(lf)));
#else
    std::uint32_t m = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // Each half's bytes are 0 or 0xff: their low bits, one at bit 8 i,
        // go by one product to bits 56 + i, each from its own term (the
        // other terms fall below bit 56 or past bit 63, each at a place of
        // its own, so that no sum carries).
        std::uint64_t h[2];
        std::memcpy(h, &lf, sizeof h);
        constexpr std::uint64_t gather = 0x0102040810204080;
        constexpr std::uint64_t low_bits = 0x0101010101010101;
        m = static_cast<std::uint32_t>(((h[0] & low_bits) * gather) >> 56) |
            static_cast<std::uint32_t>(((h[1] & low_bits) * gather) >> 56) << 8;
    } else {
        for (int i = 0; i < 16; ++i)
            m |= static_cast<std::uint32_t>(lf[i] & 1) << i;
    }
    return m;
#endif
}

// index_from goes on from offset at of the size bytes at p, writing the
// offsets from o on, up to last: 64 bytes a step, their bits in one word,
// so that the loop over a word's line feeds, whose count varies, ends once
// in some nine lines (ends has index_slack places past max for the offsets
// past it); then 16 bytes a step, then byte by byte.
inline std::uint32_t* index_from(const unsigned char* p, std::uint32_t size, std::uint32_t at,
                                 std::uint32_t* o, const std::uint32_t* last) {
    // The 64 bytes' steps up to the last whole one, from a bound set once;
    // once the offsets reach last, the index is done.
    if (size >= 64 && o < last) {
        // In a word of the pointer's width, which indexes the bytes as it is.
        const std::size_t stop = size - 64;
        std::size_t a = at;
        for (; a <= stop; a += 64) {
            std::uint64_t m = line_feeds(p + a) | std::uint64_t{line_feeds(p + a + 16)} << 16 |
                              std::uint64_t{line_feeds(p + a + 32)} << 32 |
                              std::uint64_t{line_feeds(p + a + 48)} << 48;
            for (; m != 0; m &= m - 1)
                *o++ =
                    static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(std::countr_zero(m));
            if (o >= last)
                return o;
        }
        at = static_cast<std::uint32_t>(a);
    }
    for (; at + 16 <= size && o < last; at += 16) {
        for (std::uint32_t m = line_feeds(p + at); m != 0; m &= m - 1)
            *o++ = at + static_cast<std::uint32_t>(std::countr_zero(m));
    }
    for (; at < size && o < last; ++at) {
        if (p[at] == '\n')
            *o++ = at;
    }
    return o;
}

} // namespace

int index_lines_narrow(const unsigned char* p, const unsigned char* e, std::uint32_t* ends,
                       int max) noexcept {
    std::uint32_t* const last = ends + max;
    std::uint32_t* o = index_from(p, static_cast<std::uint32_t>(e - p), 0, ends, last);
    return o < last ? static_cast<int>(o - ends) : max;
}

#if CTOF_WIDE_WAY
namespace {

// put_offsets writes at plus the place of each set bit of m, in order, from
// o on, and returns o past them. Eight a step, whatever their count, so
// that the loop's test varies with the count in eights and not one by one:
// a word of a block of numbers holds about as many line feeds as the last,
// within eight. The offsets past the count are written where the next
// word's go, or into ends' index_slack places past max: at most seven past
// the count, and no more than 64 in all.
[[gnu::always_inline]] inline std::uint32_t* put_offsets(std::uint32_t* o, std::uint32_t at,
                                                         std::uint64_t m) {
    std::uint32_t* const end = o + std::popcount(m);
    do {
        for (int k = 0; k < 8; ++k) {
            o[k] = at + static_cast<std::uint32_t>(std::countr_zero(m));
            m &= m - 1;
            // Nothing known of m: else the compilers branch to the stores
            // of a word whose bits are all taken, a test an offset again.
            __asm__("" : "+r"(m));
        }
        o += 8;
    } while (o < end);
    return end;
}

} // namespace

// The wide way: a 64 bytes' word from two 32-byte comparisons, and each line
// feed's bit taken by one instruction (BMI's tzcnt and blsr, which
// countr_zero and m & (m - 1) compile to here), where the narrow way takes
// two for the second; eight offsets a step (put_offsets), whose stores past
// the count cost less than the branch that a count of its own costs (the
// narrow way's countr_zero of zero costs more than that); the rest, under
// 64 bytes, the narrow way's.
[[gnu::target("avx2,bmi,popcnt")]] int index_lines_wide(const unsigned char* p,
                                                        const unsigned char* e, std::uint32_t* ends,
                                                        int max) noexcept {
    using bytes32 = unsigned char __attribute__((vector_size(32)));
    using chars32 = char __attribute__((vector_size(32)));
    auto size = static_cast<std::uint32_t>(e - p);
    std::uint32_t* o = ends;
    std::uint32_t* const last = ends + max;
    std::uint32_t at = 0;
    for (; at + 64 <= size && o < last; at += 64) {
        bytes32 low, high;
        std::memcpy(&low, p + at, sizeof low);
        std::memcpy(&high, p + at + 32, sizeof high);
        auto ml = static_cast<std::uint32_t>(
            __builtin_ia32_pmovmskb256(reinterpret_cast<chars32>(low == '\n')));
        auto mh = static_cast<std::uint32_t>(
            __builtin_ia32_pmovmskb256(reinterpret_cast<chars32>(high == '\n')));
        o = put_offsets(o, at, ml | std::uint64_t{mh} << 32);
    }
    o = index_from(p, size, at, o, last);
    return o < last ? static_cast<int>(o - ends) : max;
}

bool wide_index_at_hand() noexcept {
    // wide_lanes_at_hand first: it sets up the processor's description.
    return wide_lanes_at_hand() && __builtin_cpu_supports("bmi") != 0 &&
           __builtin_cpu_supports("popcnt") != 0;
}
#else
int index_lines_wide(const unsigned char* p, const unsigned char* e, std::uint32_t* ends,
                     int max) noexcept {
    return index_lines_narrow(p, e, ends, max);
}

bool wide_index_at_hand() noexcept {
    return false;
}
#endif

namespace {

using index_way = int (*)(const unsigned char*, const unsigned char*, std::uint32_t*, int) noexcept;

// The way is chosen once, at start-up.
const index_way chosen_way = wide_index_at_hand() ? index_lines_wide : index_lines_narrow;

} // namespace

int index_lines(const unsigned char* p, const unsigned char* e, std::uint32_t* ends,
                int max) noexcept {
    return chosen_way(p, e, ends, max);
}

int index_lines_plain(const unsigned char* p, const unsigned char* e, std::uint32_t* ends,
                      int max) noexcept {
    int n = 0;
    for (const unsigned char* q = p; q != e && n < max; ++q) {
        if (*q == '\n')
            ends[n++] = static_cast<std::uint32_t>(q - p);
    }
    return n;
}

} // namespace ctof

// SPDX-License-Identifier: MIT
#include "answers/answer_lanes.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "answers/answers.hpp"
#include "answers/format_fixed6.hpp"
#include "unit/vector_unit.hpp"

namespace ctof {

namespace {

// The vectors of a way: lanes values of 32 bits, the values' bits in u32,
// their magnitudes in f32.
struct narrow {
    static constexpr int lanes = 4;
    using u32 = std::uint32_t __attribute__((vector_size(narrow_vector_bytes)));
    using u16 = std::uint16_t __attribute__((vector_size(narrow_vector_bytes)));
    using i32 = std::int32_t __attribute__((vector_size(narrow_vector_bytes)));
    using f32 = float __attribute__((vector_size(narrow_vector_bytes)));
    using f64 = double __attribute__((vector_size(2 * narrow_vector_bytes)));
    using chunk = char __attribute__((vector_size(narrow_vector_bytes)));
};
struct wide {
    static constexpr int lanes = 8;
    using u32 = std::uint32_t __attribute__((vector_size(wide_vector_bytes)));
    using u16 = std::uint16_t __attribute__((vector_size(wide_vector_bytes)));
    using i32 = std::int32_t __attribute__((vector_size(wide_vector_bytes)));
    using f32 = float __attribute__((vector_size(wide_vector_bytes)));
    using f64 = double __attribute__((vector_size(2 * wide_vector_bytes)));
    using chunk = char __attribute__((vector_size(wide_vector_bytes)));
};
constexpr int lanes_max = wide::lanes;

constexpr std::size_t between_size = between.size();

// An answer's text stands in two pieces, so that the stores need no shift
// of its bytes by its length. The integer part's piece is the four bytes
// that end with its last digit: the sign or a space before three digits,
// and before fewer the result text's last bytes, "is " (which stand there
// already: the piece is stored over them). The decimals' piece is the point
// and the six decimals, and one byte that the text after it overwrites.
//
// leads[i + 1024 negative] holds the integer part's piece for the integer
// part i < 1000, as stored (byte 0 first, on either byte order), and after
// it where it is stored from the answer's start: the sign and the digits
// beyond the first, less 3. Stored as eight bytes, the piece is followed by
// that offset, where the decimals' piece goes next.
static_assert(result.ends_with("is "));
constexpr std::size_t lead_sign = 1024;
struct lead_piece {
    std::uint32_t bytes;
    std::int32_t at; // where it is stored from the answer's start: 0 to -3
};
struct lead_pieces {
    lead_piece piece[2 * lead_sign];
};
constexpr std::uint32_t little(std::uint32_t bytes) {
    return std::endian::native == std::endian::little ? bytes : __builtin_bswap32(bytes);
}
constexpr lead_pieces make_leads() {
    lead_pieces t{};
    for (std::uint32_t negative = 0; negative < 2; ++negative) {
        for (std::uint32_t i = 0; i < 1000; ++i) {
            // "is ", the sign, the digits: the last four bytes of those.
            char text[8] = {'i', 's', ' '};
            std::size_t n = 3;
            if (negative != 0)
                text[n++] = '-';
            if (i >= 100)
                text[n++] = static_cast<char>('0' + i / 100);
            if (i >= 10)
                text[n++] = static_cast<char>('0' + i / 10 % 10);
            text[n++] = static_cast<char>('0' + i % 10);
            std::uint32_t piece = 0;
            for (std::size_t k = 0; k < 4; ++k)
                piece |= std::uint32_t{static_cast<unsigned char>(text[n - 4 + k])} << 8 * k;
            t.piece[i + lead_sign * negative] = {little(piece), static_cast<std::int32_t>(n) - 7};
        }
    }
    return t;
}
constexpr lead_pieces leads = make_leads();

// What the lanes compute for each value of a vector, for the stores after
// them: where its lead piece is in leads; its decimals' piece, eight bytes
// as stored.
struct answer_pieces {
    std::uint32_t lead[lanes_max];
    std::uint32_t decimals[lanes_max][2];
};

// little_lanes gives each lane's bytes in the order stored, byte 0 the
// lowest's: on a big-endian processor, the lanes' bytes reversed.
template <class u32>
[[gnu::always_inline]] inline void little_lanes(u32& x) {
    if constexpr (std::endian::native == std::endian::big)
        x = x >> 24 | (x >> 8 & 0xff00) | (x << 8 & 0xff0000) | x << 24;
}

// interleave stores first[j] and second[j] side by side in out[j], for
// each lane j.
template <class v>
[[gnu::always_inline]] inline void interleave(std::uint32_t (&out)[lanes_max][2],
                                              typename v::u32& first, typename v::u32& second) {
    auto* bytes = reinterpret_cast<char*>(&out);
    if constexpr (v::lanes == 4) {
        auto a = __builtin_shufflevector(first, second, 0, 4, 1, 5);
        auto b = __builtin_shufflevector(first, second, 2, 6, 3, 7);
        std::memcpy(bytes, &a, sizeof a);
        std::memcpy(bytes + sizeof a, &b, sizeof b);
    } else {
        static_assert(v::lanes == 8);
        auto a = __builtin_shufflevector(first, second, 0, 8, 1, 9, 2, 10, 3, 11);
        auto b = __builtin_shufflevector(first, second, 4, 12, 5, 13, 6, 14, 7, 15);
        std::memcpy(bytes, &a, sizeof a);
        std::memcpy(bytes + sizeof a, &b, sizeof b);
    }
}

// any_lane tells whether a lane of m, each all ones or zero, is set: on
// x86-64 from the bytes' high bits (pmovmskb) of its halves joined.
template <class u32>
[[gnu::always_inline]] inline bool any_lane(const u32& m) {
#if defined(__SSE2__)
    using chars16 = char __attribute__((vector_size(16)));
    chars16 halves[sizeof m / 16];
    std::memcpy(halves, &m, sizeof m);
    chars16 joined = halves[0];
    for (std::size_t k = 1; k < sizeof m / 16; ++k)
        joined |= halves[k];
    return __builtin_ia32_pmovmskb128(joined) != 0;
#else
    std::uint32_t any = 0;
    for (std::size_t j = 0; j < sizeof m / 4; ++j)
        any |= m[j];
    return any != 0;
#endif
}

// pieces_of computes the pieces of the values f[0, lanes), which must all
// take the common road; false if one does not.
template <class v>
[[gnu::always_inline]] inline bool pieces_of(const float* f, answer_pieces& out) {
    using u32 = typename v::u32;
    using u16 = typename v::u16;
    using i32 = typename v::i32;
    using f32 = typename v::f32;
    using f64 = typename v::f64;
    u32 bits;
    std::memcpy(&bits, f, sizeof bits);
    // fixed6::common, lane by lane, on the magnitude: a NaN compares false,
    // and is outside.
    auto magnitude = (f32)(bits & 0x7fffffff);
    if (any_lane((u32)((magnitude < 0.5f) | !(magnitude < 1000.0f))))
        return false;
    // fixed6::scaled_parts, lane by lane: the integer part i and the
    // fraction, both exact (as there); then the decimals, the fraction times
    // 10^6 rounded to nearest, ties to even. In double, fraction * 10^6 +
    // 1/2 is exact, in any rounding mode: the fraction is a multiple of
    // 2^-24 below 1, 10^6 = 2^6 15625, and the sum below 2^20 has at most
    // 44 bits after its first. Its integer part rounds halves up; a half,
    // where the sum is an integer, is F = fraction 2^24 with the low 18 bits
    // 2^17 (as 15625 is odd), and an odd result then goes down by one.
    auto i = (u32) __builtin_convertvector(magnitude, i32);
    auto fraction = magnitude - __builtin_convertvector((i32)i, f32);
    auto up = __builtin_convertvector(fraction, f64) * 1e6 + 0.5;
    auto d = (u32) __builtin_convertvector(up, i32);
    auto F = (u32) __builtin_convertvector(fraction * 0x1p24f, i32);
    auto half = (u32)(F << 14 == 0x80000000u);
    d -= d & half & 1;
    // The rounded decimals may be 10^6, which carries into i: rarely, and
    // then format_common writes the vector's answers.
    if (any_lane((u32)(d == 1000000)))
        return false;
    // The six decimals, three and three, in the two halves of a lane: d /
    // 1000 from the float quotient, which falls short of the next integer by
    // at least 0.001 less its error, below 2^-14 for a quotient below 1000
    // (in any rounding mode); then in each half its hundreds (x * 41 / 2^12
    // is x / 100 for x < 1000), tens (r * 103 / 2^10 is r / 10 for r < 100)
    // and units.
    auto hi = (u32) __builtin_convertvector(__builtin_convertvector((i32)d, f32) / 1000.0f, i32);
    auto x = (u16)(hi | (d - hi * 1000) << 16);
    u16 hundreds = (x * 41) >> 12;
    u16 tens_units = x - hundreds * 100;
    u16 tens = (tens_units * 103) >> 10;
    u16 units = tens_units - tens * 10;
    // In bytes: hundreds and tens, h1 t1 h2 t2; units, u1 0 u2 0. The piece
    // is the point and h1 t1 u1, then h2 t2 u2 (and a byte overwritten):
    // the digits placed by shifts, then the characters added.
    auto ht = (u32)(hundreds | tens << 8);
    auto u = (u32)units;
    u32 first = ((ht << 16 >> 8) | u << 24) + 0x3030302e;
    u32 second = (ht >> 16 | (u >> 16 << 16)) + 0x30303030;
    little_lanes(first);
    little_lanes(second);
    interleave<v>(out.decimals, first, second);
    u32 lead = i + (bits >> 31 << 10);
    std::memcpy(out.lead, &lead, sizeof lead);
    return true;
}

// put_common_with is inlined into each way, so that its vectors are
// compiled for that way's processor.
template <class v>
[[gnu::always_inline]] inline const float* put_common_with(char*& p, const float* f,
                                                           const float* last) {
    // The text between answers, in the way's vectors, loaded once: whole
    // ones from its start, the last one ending where it ends. Six at most
    // (of 16 bytes), each a variable of its own, which compilers keep in a
    // register where an array would stay in memory.
    using chunk = typename v::chunk;
    constexpr std::size_t size = sizeof(chunk);
    constexpr std::size_t chunks = (between_size + size - 1) / size;
    static_assert(chunks <= 6);
    auto at = [](std::size_t k) { return std::min(k * size, between_size - size); };
    chunk t0, t1, t2, t3, t4, t5;
    std::memcpy(&t0, between.data() + at(0), size);
    std::memcpy(&t1, between.data() + at(1), size);
    std::memcpy(&t2, between.data() + at(2), size);
    std::memcpy(&t3, between.data() + at(3), size);
    std::memcpy(&t4, between.data() + at(4), size);
    std::memcpy(&t5, between.data() + at(5), size);
    while (last - f >= v::lanes) {
        answer_pieces pieces;
        if (!pieces_of<v>(f, pieces)) {
            // A vector with a value that the lanes do not take: its values
            // one by one, up to the first that format_common does not take.
            const float* stop = put_common_one(p, f, f + v::lanes);
            if (stop != f + v::lanes)
                return stop;
            f = stop;
            continue;
        }
        char* out = p;
        for (int j = 0; j < v::lanes; ++j) {
            const lead_piece& lead = leads.piece[pieces.lead[j]];
            char* q = out + lead.at;
            std::memcpy(q, &lead, sizeof lead);
            std::memcpy(q + 4, pieces.decimals[j], 8);
            char* end = q + 11;
            std::memcpy(end + at(0), &t0, size);
            std::memcpy(end + at(1), &t1, size);
            std::memcpy(end + at(2), &t2, size);
            if constexpr (chunks > 3) {
                std::memcpy(end + at(3), &t3, size);
                std::memcpy(end + at(4), &t4, size);
                std::memcpy(end + at(5), &t5, size);
            }
            out = end + between_size;
        }
        p = out;
        f += v::lanes;
    }
    return put_common_one(p, f, last);
}

} // namespace

const float* put_common_one(char*& p, const float* f, const float* last) noexcept {
    for (; f != last; ++f) {
        char* end = format_common(p, *f);
        if (end == nullptr)
            break;
        std::memcpy(end, between.data(), between_size);
        p = end + between_size;
    }
    return f;
}

const float* put_common_narrow(char*& p, const float* f, const float* last) noexcept {
    return put_common_with<narrow>(p, f, last);
}

#if CTOF_WIDE_WAY
CTOF_WIDE_TARGET const float* put_common_wide(char*& p, const float* f,
                                              const float* last) noexcept {
    return put_common_with<wide>(p, f, last);
}
#else
const float* put_common_wide(char*& p, const float* f, const float* last) noexcept {
    return put_common_with<narrow>(p, f, last);
}
#endif

namespace {

using common_way = const float* (*)(char*&, const float*, const float*) noexcept;

// The way is chosen once, at start-up, as the reading lanes choose theirs.
const common_way chosen_way = wide_lanes_at_hand() ? put_common_wide : put_common_narrow;

} // namespace

const float* put_common(char*& p, const float* f, const float* last) noexcept {
    return chosen_way(p, f, last);
}

} // namespace ctof

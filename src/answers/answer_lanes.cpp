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

// An answer's text is stored in pieces whose bytes need no shift by the
// number's length. The integer part's piece is the 16 bytes that end with
// its last digit: the sign and the digits, and before them the last bytes
// of the text between answers, or before a block's first answer of the
// result text, which are the same (between ends with result), stored again
// over themselves. The decimals' piece is the point, the six decimals and
// between's first dec_covers bytes. The rest of between is stored in
// chunks, up to its last lead_covers bytes: the next answer's integer piece
// stores those, or the tail where the lanes stop.
//
// The entry e = i + 1024 negative of leads, for the integer part i < 1000,
// holds the integer part's piece at bytes[16 e], as stored, and at[2 e]
// where its last four bytes are stored from the answer's start: the sign
// and the digits beyond the first, less 3 (0 to -3). The lanes give 2 e,
// which both arrays take as the scale of their addresses.
static_assert(result.ends_with("is ") && result.size() >= 16);
constexpr std::size_t lead_sign = 1024;
constexpr std::size_t lead_size = 16;
constexpr std::size_t lead_covers = lead_size - 4; // of the text before it
constexpr std::size_t dec_covers = 9;              // of the text after it
struct lead_pieces {
    char bytes[2 * lead_sign * lead_size];
    std::int8_t at[2 * lead_sign * 2];
};
constexpr std::uint32_t little(std::uint32_t bytes) {
    return std::endian::native == std::endian::little ? bytes : __builtin_bswap32(bytes);
}
constexpr lead_pieces make_leads() {
    lead_pieces t{};
    for (std::size_t negative = 0; negative < 2; ++negative) {
        for (std::size_t i = 0; i < 1000; ++i) {
            // The text between answers, the sign, the digits: the last 16
            // bytes of those.
            char text[between_size + 4] = {};
            std::size_t n = 0;
            for (char c : between)
                text[n++] = c;
            if (negative != 0)
                text[n++] = '-';
            if (i >= 100)
                text[n++] = static_cast<char>('0' + i / 100);
            if (i >= 10)
                text[n++] = static_cast<char>('0' + i / 10 % 10);
            text[n++] = static_cast<char>('0' + i % 10);
            std::size_t e = i + lead_sign * negative;
            for (std::size_t k = 0; k < lead_size; ++k)
                t.bytes[lead_size * e + k] = text[n - lead_size + k];
            t.at[2 * e] = static_cast<std::int8_t>(static_cast<int>(n - between_size) - 4);
        }
    }
    return t;
}
constexpr lead_pieces leads = make_leads();

// between's bytes from k on, as a 32-bit word stored (byte k first).
constexpr std::uint32_t between_word(std::size_t k) {
    std::uint32_t w = 0;
    for (std::size_t j = 0; j < 4; ++j)
        w |= std::uint32_t{static_cast<unsigned char>(between[k + j])} << 8 * j;
    return little(w);
}

// What the lanes compute for each value of a vector, for the stores after
// them: twice its entry in leads; its decimals' piece, 16 bytes as stored.
struct answer_pieces {
    std::uint32_t lead[lanes_max];
    std::uint32_t decimals[lanes_max][4];
};

// little_lanes gives each lane's bytes in the order stored, byte 0 the
// lowest's: on a big-endian processor, the lanes' bytes reversed.
template <class u32>
[[gnu::always_inline]] inline void little_lanes(u32& x) {
    if constexpr (std::endian::native == std::endian::big)
        x = x >> 24 | (x >> 8 & 0xff00) | (x << 8 & 0xff0000) | x << 24;
}

// decimal_pieces stores each value's decimals' piece in out: its eight
// bytes, a 64-bit lane of low or high, then between's bytes 1 to 8, the
// words of each 64-bit lane of rest. low holds the bytes of values 0 and 1,
// high those of 2 and 3; on the wide way, as the processor's unpacking goes,
// within each 16-byte half: low holds values 0, 1, 4 and 5, high 2, 3, 6
// and 7.
template <class v>
[[gnu::always_inline]] inline void
decimal_pieces(std::uint32_t (&out)[lanes_max][4], const typename v::u32& low,
               const typename v::u32& high, const typename v::u32& rest) {
    auto* bytes = reinterpret_cast<char*>(&out);
    constexpr std::size_t piece = sizeof out[0];
    if constexpr (v::lanes == 4) {
        auto p0 = __builtin_shufflevector(low, rest, 0, 1, 4, 5);
        auto p1 = __builtin_shufflevector(low, rest, 2, 3, 4, 5);
        auto p2 = __builtin_shufflevector(high, rest, 0, 1, 4, 5);
        auto p3 = __builtin_shufflevector(high, rest, 2, 3, 4, 5);
        std::memcpy(bytes, &p0, piece);
        std::memcpy(bytes + piece, &p1, piece);
        std::memcpy(bytes + 2 * piece, &p2, piece);
        std::memcpy(bytes + 3 * piece, &p3, piece);
    } else {
        static_assert(v::lanes == 8);
        // The pieces of values 0 and 4, 1 and 5, 2 and 6, 3 and 7.
        auto p04 = __builtin_shufflevector(low, rest, 0, 1, 8, 9, 4, 5, 12, 13);
        auto p15 = __builtin_shufflevector(low, rest, 2, 3, 10, 11, 6, 7, 14, 15);
        auto p26 = __builtin_shufflevector(high, rest, 0, 1, 8, 9, 4, 5, 12, 13);
        auto p37 = __builtin_shufflevector(high, rest, 2, 3, 10, 11, 6, 7, 14, 15);
        const char* p[4] = {
            reinterpret_cast<const char*>(&p04), reinterpret_cast<const char*>(&p15),
            reinterpret_cast<const char*>(&p26), reinterpret_cast<const char*>(&p37)};
        for (std::size_t k = 0; k < 4; ++k) {
            std::memcpy(bytes + k * piece, p[k], piece);
            std::memcpy(bytes + (k + 4) * piece, p[k] + piece, piece);
        }
    }
}

// alternate sets out, the way's vector of 32-bit lanes, to a, b, a, b, ...
// (given by reference: no 32-byte vector is passed as a value).
template <class v>
[[gnu::always_inline]] inline void alternate(std::uint32_t a, std::uint32_t b,
                                             typename v::u32& out) {
    if constexpr (v::lanes == 4)
        out = typename v::u32{a, b, a, b};
    else
        out = typename v::u32{a, b, a, b, a, b, a, b};
}

// high_products sets out to each 16-bit lane's x c / 2^16, rounded down: on
// x86-64 one instruction (SSE2's pmulhuw), elsewhere the products widened.
[[gnu::always_inline]] inline void high_products(const narrow::u16& x, std::uint16_t c,
                                                 narrow::u16& out) {
#if defined(__SSE2__)
    using i16x8 = short __attribute__((vector_size(16)));
    out = (narrow::u16)__builtin_ia32_pmulhuw128((i16x8)x, (i16x8)(narrow::u16{} + c));
#else
    using wider = std::uint32_t __attribute__((vector_size(2 * narrow_vector_bytes)));
    out = __builtin_convertvector(__builtin_convertvector(x, wider) * c >> 16, narrow::u16);
#endif
}

// all_lanes tells whether every lane of m, each all ones or zero, is set: on
// x86-64 from the bytes' high bits (pmovmskb) of its halves joined.
template <class u32>
[[gnu::always_inline]] inline bool all_lanes(const u32& m) {
#if defined(__SSE2__)
    using chars16 = char __attribute__((vector_size(16)));
    chars16 halves[sizeof m / 16];
    std::memcpy(halves, &m, sizeof m);
    chars16 joined = halves[0];
    for (std::size_t k = 1; k < sizeof m / 16; ++k)
        joined &= halves[k];
    return __builtin_ia32_pmovmskb128(joined) == 0xffff;
#else
    std::uint32_t all = ~0u;
    for (std::size_t j = 0; j < sizeof m / 4; ++j)
        all &= m[j];
    return all == ~0u;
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
    if (!all_lanes((u32)((magnitude >= 0.5f) & (magnitude < 1000.0f))))
        return false;
    // fixed6::scaled_parts, lane by lane: the integer part i and the
    // fraction, both exact (as there); then the decimals, the fraction times
    // 10^6 rounded to nearest, ties to even. In double, fraction * 10^6 +
    // 1/2 is exact, in any rounding mode: the fraction is a multiple of
    // 2^-24 below 1, 10^6 = 2^6 15625, and the sum below 2^20 has at most
    // 44 bits after its first. Its integer part rounds halves up; a half,
    // where the sum is an integer, is F = fraction 2^24 with the low 18 bits
    // 2^17 (as 15625 is odd), and an odd result then goes down by one, its
    // low bit cleared.
    auto i = (u32) __builtin_convertvector(magnitude, i32);
    auto fraction = magnitude - __builtin_convertvector((i32)i, f32);
    auto up = __builtin_convertvector(fraction, f64) * 1e6 + 0.5;
    auto d = (u32) __builtin_convertvector(up, i32);
    auto F = (u32) __builtin_convertvector(fraction * 0x1p24f, i32);
    auto half = (u32)(F << 14 == 0x80000000u);
    d &= ~(half >> 31);
    // The rounded decimals may be 10^6, which carries into i: only below 16,
    // where a float's spacing is below 10^-6, so i stays below 1000.
    auto carry = (u32)(d == 1000000);
    i -= carry;
    d &= ~carry;
    // The six decimals, three and three, in the two halves of a lane: d /
    // 1000 from the float quotient, which falls short of the next integer by
    // at least 0.001 less its error, below 2^-14 for a quotient below 1000
    // (in any rounding mode); then in each half x < 1000 its hundreds, tens
    // and units. For x < 1000, x 656 / 2^16 is x / 100 and x 6554 / 2^16 is
    // x / 10 (the excess is below x 10^-5), one high product each on the
    // narrow way; on the wide way, whose unit has no such product across a
    // 32-byte vector from this shared code, x 41 / 2^12 is x / 100 and, for
    // r < 100, r 103 / 2^10 is r / 10.
    auto hi = (u32) __builtin_convertvector(__builtin_convertvector((i32)d, f32) / 1000.0f, i32);
    // d - 1000 hi < 1000 is exact modulo 2^16, so it is worked in 16-bit
    // lanes, which SSE2 multiplies in one instruction (32-bit ones in five).
    auto x = (u16)(hi | (u32)((u16)d - (u16)hi * 1000) << 16);
    u16 hundreds, tens, units;
    if constexpr (v::lanes == 4) {
        u16 tenths;
        high_products(x, 656, hundreds);
        high_products(x, 6554, tenths);
        tens = tenths - hundreds * 10;
        units = x - tenths * 10;
    } else {
        hundreds = (x * 41) >> 12;
        u16 tens_units = x - hundreds * 100;
        tens = (tens_units * 103) >> 10;
        units = tens_units - tens * 10;
    }
    // Each value's eight bytes: the point, h1 t1 u1, h2 t2 u2, and
    // between's first byte. In bytes, hundreds and tens are h1 t1 h2 t2, and
    // units u1 0 u2 0: the digits placed, then the characters added.
    auto ht = hundreds | tens << 8;
    u32 chars;
    alternate<v>(little(0x3030302e),
                 little(0x303030 | std::uint32_t{static_cast<unsigned char>(between[0])} << 24),
                 chars);
    u32 low, high;
    if constexpr (v::lanes == 4) {
        auto u = (u32)units;
        u32 first = (u32)ht << 16 >> 8 | u << 24;
        u32 second = (u32)ht >> 16 | (u >> 16 << 16);
        little_lanes(first);
        little_lanes(second);
        low = __builtin_shufflevector(first, second, 0, 4, 1, 5) + chars;
        high = __builtin_shufflevector(first, second, 2, 6, 3, 7) + chars;
    } else {
        // The 16-bit halves of ht beside those of units, h1 t1 u1 0 h2 t2
        // u2 0, as the processor unpacks them in each 16-byte half; then the
        // first four bytes one up. Little-endian: x86-64's.
        static_assert(v::lanes == 8 && std::endian::native == std::endian::little);
        low = (u32)__builtin_shufflevector(ht, units, 0, 16, 1, 17, 2, 18, 3, 19, 8, 24, 9, 25, 10,
                                           26, 11, 27);
        high = (u32)__builtin_shufflevector(ht, units, 4, 20, 5, 21, 6, 22, 7, 23, 12, 28, 13, 29,
                                            14, 30, 15, 31);
        u32 by;
        alternate<v>(8, 0, by);
        low = (low << by) + chars;
        high = (high << by) + chars;
    }
    u32 rest;
    alternate<v>(between_word(1), between_word(5), rest);
    decimal_pieces<v>(out.decimals, low, high, rest);
    u32 lead = (i + (bits >> 31 << 10)) << 1;
    std::memcpy(out.lead, &lead, sizeof lead);
    return true;
}

// put_common_with is inlined into each way, so that its vectors are
// compiled for that way's processor.
template <class v>
[[gnu::always_inline]] inline const float* put_common_with(char*& p, const float* f,
                                                           const float* last) {
    // The text between answers from dec_covers to lead_covers before its
    // end, in the way's vectors, loaded once: two of 32 bytes or four of
    // 16, each a variable of its own, which compilers keep in a register
    // where an array would stay in memory.
    using chunk = typename v::chunk;
    constexpr std::size_t size = sizeof(chunk);
    constexpr std::size_t chunks = (between_size - lead_covers - dec_covers + size - 1) / size;
    static_assert((chunks == 2 || chunks == 4) && dec_covers + chunks * size <= between_size);
    auto at = [](std::size_t k) { return dec_covers + k * size; };
    chunk t0, t1, t2, t3;
    std::memcpy(&t0, between.data() + at(0), size);
    std::memcpy(&t1, between.data() + at(1), size);
    std::memcpy(&t2, between.data() + at(2 % chunks), size);
    std::memcpy(&t3, between.data() + at(3 % chunks), size);
    // The last answer's text between is whole only with its last bytes,
    // which the next answer's integer piece stores: stored where the lanes
    // stop.
    auto tail = [&p] {
        std::memcpy(p - lead_size, between.data() + between_size - lead_size, lead_size);
    };
    for (;;) {
        answer_pieces pieces;
        while (last - f >= v::lanes && pieces_of<v>(f, pieces)) {
            char* out = p;
            for (int j = 0; j < v::lanes; ++j) {
                std::size_t k = pieces.lead[j];
                char* q = out + leads.at[k];
                std::memcpy(q - lead_covers, leads.bytes + 8 * k, lead_size);
                std::memcpy(q + 4, pieces.decimals[j], sizeof pieces.decimals[j]);
                char* end = q + 11;
                std::memcpy(end + at(0), &t0, size);
                std::memcpy(end + at(1), &t1, size);
                if constexpr (chunks > 2) {
                    std::memcpy(end + at(2), &t2, size);
                    std::memcpy(end + at(3), &t3, size);
                }
                out = end + between_size;
            }
            p = out;
            f += v::lanes;
        }
        tail();
        if (last - f < v::lanes)
            break;
        // A vector with a value that the lanes do not take: its values one
        // by one, up to the first that format_common does not take.
        const float* stop = put_common_one(p, f, f + v::lanes);
        if (stop != f + v::lanes)
            return stop;
        f = stop;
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
    const float* stop = put_common_with<wide>(p, f, last);
    // The 32-byte registers' upper halves cleared on the way out, as GCC 12
    // does not here: the SSE code that runs next (the rest of the program is
    // compiled for SSE2 alone) may run slower while they are in use.
    __builtin_ia32_vzeroupper();
    return stop;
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

// SPDX-License-Identifier: MIT
#include "lanes/plain_lanes.hpp"

#include <bit>
#include <cstddef>
#include <cstring>
#include <memory>

#include "lanes/word_digits.hpp"

namespace ctof {

namespace {

// A line's last eight bytes, the ones before its line feed, in a 64-bit
// lane, the first byte in the low one: the lanes work on several lines at
// once, one such lane each, in one vector. GCC and Clang compile the
// vectors' operations for the processor's vector unit (SSE2, NEON, VSX, the
// s390x vectors), or as plain code where there is none; either way each
// lane's result is the same.
struct narrow {
    static constexpr int lanes = 2; // of 64 bits
    using u8 = std::uint8_t __attribute__((vector_size(narrow_vector_bytes)));
    using u16 = std::uint16_t __attribute__((vector_size(narrow_vector_bytes)));
    using u32 = std::uint32_t __attribute__((vector_size(narrow_vector_bytes)));
    using u64 = std::uint64_t __attribute__((vector_size(narrow_vector_bytes)));
    using i32 = std::int32_t __attribute__((vector_size(narrow_vector_bytes)));
    using f32 = float __attribute__((vector_size(narrow_vector_bytes)));
};
#if CTOF_WIDE_WAY
struct wide {
    static constexpr int lanes = 4;
    using u8 = std::uint8_t __attribute__((vector_size(wide_vector_bytes)));
    using u16 = std::uint16_t __attribute__((vector_size(wide_vector_bytes)));
    using u32 = std::uint32_t __attribute__((vector_size(wide_vector_bytes)));
    using u64 = std::uint64_t __attribute__((vector_size(wide_vector_bytes)));
    using i32 = std::int32_t __attribute__((vector_size(wide_vector_bytes)));
    using f32 = float __attribute__((vector_size(wide_vector_bytes)));
};
#endif

inline std::uint64_t load8(const unsigned char* p) {
    std::uint64_t v = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&v, p, sizeof v);
    } else {
        for (int i = 0; i < 8; ++i)
            v |= std::uint64_t{p[i]} << (8 * i);
    }
    return v;
}

// keep_of[len + 1] marks the last len bytes of a word, a line's bytes
// before its line feed: 1 to 8 of them; an empty or longer line (9 + 1, for
// all those) keeps none, and then has no digit and is bad. By len + 1, the
// distance from the line feed before the line to its own, so that the
// line's size needs no subtraction of its own.
constexpr std::uint64_t keep_of[11] = {0,
                                       0,
                                       0xff00000000000000,
                                       0xffff000000000000,
                                       0xffffff0000000000,
                                       0xffffffff00000000,
                                       0xffffffffff000000,
                                       0xffffffffffff0000,
                                       0xffffffffffffff00,
                                       0xffffffffffffffff,
                                       0};

// first_of[len + 1] marks the first of those bytes, the line's first; none
// where the line keeps none.
constexpr auto first_of = [] {
    pow_list<std::uint64_t, 11> t{};
    for (int k = 0; k < 11; ++k)
        t.v[k] = keep_of[k] & ~(keep_of[k] << 8);
    return t;
}();

// The work of one vector's lines, each in its 64-bit lane: bad, not zero
// when the line is no plain number, every mark a byte of ones; places, the
// narrow way's divisor's place, in the low byte, and the whole lane where
// psadbw summed it: 2 c + negative (c, the bytes up to the point and its
// own, 1 to 8, or 0 when there is none), 0 to 17, times narrow_place_scale;
// value, the digits' value, a float, in the low 32 bits (the high 32 bits
// are not read), and in the wide way the digits themselves, one a byte.
// The digits' value from 2^24 on is bad too, which the caller tells from
// the value. And on the way: quads, the quadruples 100 p0 + p1 of each
// line's two halves, a 32-bit lane each; and place_bytes, the place's
// bytes before their sum, 0 to 3 each (times the scale in the narrow way),
// which the wide way sums itself.
template <class v>
struct lanes_out {
    typename v::u64 bad;
    typename v::u64 places;
    typename v::u64 value;
    typename v::u32 quads;
    typename v::u64 place_bytes;
};

// The narrow way's place, scaled: 8 times on SSE2, whose rows of divisors
// are 16 bytes a place, twice the sum, an address's scale; else 1.
#if defined(__SSE2__)
constexpr std::uint64_t narrow_place_scale = 8;
#else
constexpr std::uint64_t narrow_place_scale = 1;
#endif

// The functions below take and give their vectors by reference: always
// inlined, they pass none across a call, whose way of passing 32-byte
// vectors differs with AVX and without.

// read_lanes reads the lines whose eight bytes before their line feeds are
// bytes, keep marking the bytes that are the line's; start marks its first
// in the narrow way, from a table as keep, and the wide way finds it from
// keep (start is not read).
template <class v>
[[gnu::always_inline]] inline void read_lanes(const typename v::u64& bytes,
                                              const typename v::u64& keep,
                                              const typename v::u64& start, lanes_out<v>& out) {
    // A cast between these vector types keeps the bits, as a view of the
    // same bytes by lanes of another width.
    using u8 = typename v::u8;
    using u16 = typename v::u16;
    using u32 = typename v::u32;
    using u64 = typename v::u64;
    using i32 = typename v::i32;
    using f32 = typename v::f32;
    auto b = (u8)bytes;
    auto k = (u8)keep;
    u8 d = b - '0';
    auto digit = (u8)(d < 10);
    auto point = (u8)(b == '.');
    auto sign = (u8)((b == '-') | (b == '+'));
    u8 first;
    if constexpr (v::lanes == 2)
        first = (u8)start;
    else
        first = (u8)(keep & ~(keep << 8));
    // Bad: a byte of the line that is no digit, no point and no sign in the
    // first place; two points; no digit.
    auto stray = (u64)(k & ~(digit | point | (sign & first)));
    auto pt = (u64)(point & k);
    auto digits = (u64)(digit & k);
    // The bytes at and below the last point, by the smear of its mark
    // downwards: a second point is among those below it.
    auto below = pt | (pt >> 8);
    below |= below >> 16;
    below |= below >> 32;
    // A line of sign and point alone has no digit in its last two bytes; a
    // plain number has one there, since its one point has a digit beside it.
    // Both ways join the marks of bad to the place's bytes, and need every
    // one a whole byte of ones.
    auto nodigit = ~digits & ~(digits << 8) & (std::uint64_t{0xff} << 56);
    auto bad = stray | (pt & (below >> 8)) | nodigit;
    // The digits alone, the point's byte, a sign's and the bytes before the
    // line's 0 (leading zeros); then the bytes up to the point's move up
    // one, over it: at or below it, the byte before.
    auto x = (u64)d & digits;
    x ^= (x ^ (x << 8)) & below;
    // The divisor's place, summed over the bytes: 1 for a minus sign in
    // the first place, and 2 for each byte at or below the point (none
    // where there is none), on SSE2 8 times as much in the narrow way (see
    // narrow_step).
    constexpr std::uint64_t scale = v::lanes == 2 ? narrow_place_scale : 1;
    auto minus = (u64)((u8)(b == '-') & first);
    auto places = (below & (2 * scale * ones)) | (minus & (scale * ones));
    out.place_bytes = places;
    out.bad = bad;
    // The wide way takes the digits from here, and sums the place's bytes
    // itself (see wide_step): value holds the digits, one a byte.
    if constexpr (v::lanes == 4) {
        out.value = x;
        return;
    }
    // The eight digits, the first the most significant, in the low byte:
    // pairs 10 d0 + d1 in 16 bits (the product by 10 * 2^8 + 1 puts it in
    // the high byte), then quadruples 100 p0 + p1 in 32 bits, then
    // 10^4 q0 + q1.
    u16 pairs;
#if defined(__SSE2__) && !defined(__clang__)
    if constexpr (sizeof(u16) == 16) {
        // One product instruction, which GCC would otherwise make of four
        // shifts and sums (Clang makes the product of the plain code).
        using i16x8 = short __attribute__((vector_size(16)));
        pairs = (u16)__builtin_ia32_pmullw128((i16x8)x, (i16x8)(u16{} + (10 * 256 + 1))) >> 8;
    } else
#endif
        pairs = ((u16)x * static_cast<std::uint16_t>(10 * 256 + 1)) >> 8;
    // 100 for the low half of each 32 bits, the more significant pair, 1 for
    // the high half, on either byte order.
    auto by100 = (u16)(u32{} + ((1u << 16) | 100));
    u32 quads;
#if defined(__SSE2__)
    if constexpr (sizeof(u32) == 16) {
        // One instruction multiplies the 16-bit halves and adds each pair
        // (pairs up to 99, the same signed). SSE2's, for 16-byte vectors:
        // the 32-byte one needs AVX2, which this shared code is not built for.
        using i16x8 = short __attribute__((vector_size(16)));
        quads = (u32)__builtin_ia32_pmaddwd128((i16x8)pairs, (i16x8)by100);
    } else
#endif
    {
        quads = (u32)(pairs * by100);
        quads = (quads & 0xffff) + (quads >> 16);
    }
    // Then the value as a float, q0 10^4 + q1, in the low 32 bits of each
    // lane. Below 2^24 it is exact: q0 10^4 is then below 2^24, exact, and
    // so is the sum. From 2^24 on, the products and the sum, rounded, are
    // 2^24 or more.
    auto halves = __builtin_convertvector((i32)quads, f32);
    halves *= (f32)(u64{} + ((u64{} + std::bit_cast<std::uint32_t>(1.0f)) << 32 |
                             std::bit_cast<std::uint32_t>(10000.0f)));
    halves += (f32)((u64)halves >> 32);
    out.value = (u64)halves;
    out.quads = quads;
#if defined(__SSE2__)
    if constexpr (sizeof(u64) == 16) {
        // One instruction sums each 64-bit lane's bytes; for 16-byte
        // vectors only, as above.
        using i8x16 = char __attribute__((vector_size(16)));
        places = (u64)__builtin_ia32_psadbw128((i8x16)places, i8x16{});
    } else
#endif
    {
        places += places >> 8;
        places += places >> 16;
        places += places >> 32;
    }
    out.places = places;
}

// place_of returns the divisor's place of lane j of a narrow vector whose
// bytes read_lanes summed by shifts (no SSE2): the lane's low byte, the
// bytes above holding the sums on the way.
template <class v>
[[gnu::always_inline]] inline unsigned place_of(const typename v::u64& places, int j) {
    return static_cast<unsigned>(places[j] & 0xff);
}

// The divisor of each line's lane, by the narrow way's place (2 c +
// negative; c the bytes up to the point, so that frac is 8 - c, and 0 for
// none): 10^frac, negated for a minus sign, in the low 32 bits, where the
// lane's value is, and 1 in the high 32 bits, whose value is not read, so
// that one vector division serves both lines and divides nothing there by
// zero.
constexpr auto divisor_of = [] {
    pow_list<std::uint64_t, 18> t{};
    for (int d = 0; d < 18; ++d) {
        int c = d / 2;
        auto power = std::bit_cast<std::uint32_t>(signed_pow10[c == 0 ? 0 : 8 - c][d % 2]);
        t.v[d] = std::uint64_t{std::bit_cast<std::uint32_t>(1.0f)} << 32 | power;
    }
    return t;
}();

// The rows of the divisors for the narrow way's lines on SSE2, by the place
// as divisor_of takes it: the first line's divisor in lane 0, the second's
// in lane 1, and 1 in the other lanes.
struct alignas(16) divisor_row {
    float f[4];
};
template <int lane>
constexpr auto divisor_rows = [] {
    pow_list<divisor_row, 18> t{};
    for (int d = 0; d < 18; ++d) {
        int c = d / 2;
        t.v[d] = {{1, 1, 1, 1}};
        t.v[d].f[lane] = signed_pow10[c == 0 ? 0 : 8 - c][d % 2];
    }
    return t;
}();
constexpr const auto& first_divisor = divisor_rows<0>;
constexpr const auto& second_divisor = divisor_rows<1>;

// The narrow way: a vector of two lines a step, each line's bytes kept by
// its distance from the line feed before it (the lines past count, at none,
// keep none: bad), both lines' values divided by their powers of ten at
// once; the lines' bad joined to one test a step, and found one by one only
// when one is declined (its index then becomes count; false).
template <class v, bool last>
[[gnu::always_inline]] inline bool narrow_step(const unsigned char* p, const std::uint32_t* ends,
                                               int i, int& count, std::uint32_t& prev,
                                               float* values) {
    using u64 = typename v::u64;
    using f32 = typename v::f32;
    u64 bytes, keep, start;
    for (int j = 0; j < v::lanes; ++j) {
        std::uint32_t end = ends[!last || i + j < count ? i + j : count - 1];
        std::uint32_t apart = end - prev;
        prev = end;
        bytes[j] = load8(p + end - 8);
        auto at = apart < 10 ? apart : 10;
        keep[j] = keep_of[at];
        start[j] = first_of[at];
    }
    lanes_out<v> out;
    read_lanes<v>(bytes, keep, start, out);
#if defined(__SSE2__)
    if constexpr (sizeof(u64) == 16) {
        using i8x16 = char __attribute__((vector_size(16)));
        using i16x8 = short __attribute__((vector_size(16)));
        using i32x4 = int __attribute__((vector_size(16)));
        using f32x4 = float __attribute__((vector_size(16)));
        // The quadruples (up to 9999) packed to 16 bits, each line's two side
        // by side, then joined by one product and sum, 10^4 q0 + q1: the
        // values, exact integers, a line a 32-bit lane, both lines twice.
        auto packed = __builtin_ia32_packssdw128((i32x4)out.quads, (i32x4)out.quads);
        auto value =
            __builtin_ia32_pmaddwd128(packed, i16x8{10000, 1, 10000, 1, 10000, 1, 10000, 1});
        // A value from 2^24 on is bad. Its mark lands in both lines' lanes
        // (the values' lanes are not the lines'): the test of the two sums
        // below still fails for either line's, and a declined step tells
        // the lines apart by their values.
        auto big = value >= (1 << 24);
        // Every mark of bad is a byte of ones: joined to the place's bytes,
        // it makes the line's sum 255 or more, where a plain line's is 8
        // times its place, at most 136; two such or'd stay below 255, their
        // low three bits clear. So one test of the two sums tells both lines
        // plain.
        auto sums = (typename v::u16)__builtin_ia32_psadbw128(
            (i8x16)(out.place_bytes | out.bad | (u64)big), i8x16{});
        std::size_t at[2] = {((typename v::u32)sums)[0], sums[4]};
        constexpr std::size_t plain_below = 255;
        // A row of divisors 16 bytes a place: at twice the sum.
        auto first_rows = reinterpret_cast<const unsigned char*>(&first_divisor);
        auto second_rows = reinterpret_cast<const unsigned char*>(&second_divisor);
        if (!last && (at[0] | at[1]) < plain_below) [[likely]] {
            // Each line's divisor in its lane, 1 in the others: the product
            // of two rows, exact.
            f32x4 first, second;
            std::memcpy(&first, std::assume_aligned<16>(first_rows + 2 * at[0]), sizeof first);
            std::memcpy(&second, std::assume_aligned<16>(second_rows + 2 * at[1]), sizeof second);
            auto q = __builtin_convertvector(value, f32x4) / (first * second);
            std::memcpy(values, &q, 2 * sizeof(float));
            return true;
        }
        // A step declined: each line's own marks summed again, without the
        // values' marks.
        auto own =
            (typename v::u16)__builtin_ia32_psadbw128((i8x16)(out.place_bytes | out.bad), i8x16{});
        int n = last ? count - i : v::lanes;
        for (int j = 0; j < n; ++j) {
            if (own[4 * j] >= plain_below || value[j] >= (1 << 24)) {
                count = i + j;
                return false;
            }
            float divisor;
            std::memcpy(&divisor, first_rows + 2 * std::size_t{own[4 * j]}, sizeof divisor);
            values[j] = static_cast<float>(value[j]) / divisor;
        }
        return true;
    } else
#endif
    {
        // The high 32 bits of a lane hold a quadruple, below 2^24: only the
        // value's half can be 2^24 or more.
        out.bad |= (u64)((f32)out.value >= 16777216.0f);
        u64 divisor;
        for (int j = 0; j < v::lanes; ++j)
            divisor[j] = divisor_of[place_of<v>(out.places, j)];
        auto q = (u64)((f32)out.value / (f32)divisor);
        // Joined in the vector, one test for both lines.
        auto any = out.bad | __builtin_shufflevector(out.bad, out.bad, 1, 0);
        if (!last && any[0] == 0) [[likely]] {
            // The lanes' low halves, the quotients, side by side.
            using u32 = typename v::u32;
            constexpr int low = std::endian::native == std::endian::little ? 0 : 1;
            auto two = __builtin_shufflevector((u32)q, (u32)q, low, low + 2);
            std::memcpy(values, &two, sizeof two);
            return true;
        }
        int n = last ? count - i : v::lanes;
        for (int j = 0; j < n; ++j) {
            if (out.bad[j] != 0) {
                count = i + j;
                return false;
            }
            values[j] = std::bit_cast<float>(static_cast<std::uint32_t>(q[j]));
        }
        return true;
    }
}

// read_plain_with is inlined into each way, so that its vectors are
// compiled for that way's processor. A declined line costs the lines of its
// step at most.
template <class v>
[[gnu::always_inline]] inline int read_plain_with(const unsigned char* p, std::uint32_t first,
                                                  const std::uint32_t* ends, int count,
                                                  const unsigned char* lo, float* values) {
    // Every line's eight bytes before its line feed are loaded: the first
    // line's too, which needs eight bytes of the buffer before its start;
    // else the first line goes to the scanner, as declined.
    if (count == 0 || p + first - lo < 8)
        return 0;
    std::uint32_t prev = first - 1;
    int i = 0;
    for (; i + v::lanes <= count; i += v::lanes) {
        if (!narrow_step<v, false>(p, ends, i, count, prev, values + i))
            return count;
    }
    if (i < count)
        narrow_step<v, true>(p, ends, i, count, prev, values + i);
    return count;
}

#if CTOF_WIDE_WAY
using i64x4 = long long __attribute__((vector_size(32)));
using i8x32 = char __attribute__((vector_size(32)));
using i16x16 = short __attribute__((vector_size(32)));

// The divisors 10^frac, exact, by c's low three bits, the index that one
// permutation of a vector's lanes takes: c the bytes at and below the
// point, 1 to 8, so that frac is 8 - c, and 0 for none, which divides by 1
// as 8 does.
constexpr wide::f32 wide_pow10 = {1e0f, 1e7f, 1e6f, 1e5f, 1e4f, 1e3f, 1e2f, 1e1f};

// The wide way: two vectors of four lines a step, then their finish
// together, one line a 32-bit lane of a vector as wide, so that the
// finish's vector work, the same for twice the lines, costs half as much a
// line. There a vector operation costs a quarter of one a line, less than
// each line's scalar work that the narrow way does: the line's bytes are
// told by the line feed before it, found in the bytes, and each line's
// divisor is taken from a vector of them. e holds the lines' line feeds'
// offsets, before those of the line feeds before them (the lanes from n on
// end where the last line does and are not stored). It returns how many
// lines it read, up to the first bad one. A half step reads the first
// vector's lines alone, so that a call whose first lines are declined, as
// where every other line is, costs half a step.
template <bool last, bool half>
CTOF_WIDE_TARGET [[gnu::always_inline]] inline int
wide_step(const unsigned char* p, const std::uint32_t* ends, int i, int count, const wide::u32& e,
          const wide::u32& before, float* values) {
    using v = wide;
    using u8 = v::u8;
    using u32 = v::u32;
    using i32 = v::i32;
    using u64 = v::u64;
    using f32 = v::f32;
    constexpr int step = half ? v::lanes : 2 * v::lanes;
    // The line's bytes are those above the line feed before it, the
    // highest in the lane (the line holds none), or all eight where the
    // lane has none: its bytes above the line feed's mark smeared down. A
    // line longer than eight bytes has none either: it is told by its
    // offsets, which differ by less than 2^31 (a buffer is smaller), so that
    // the signed comparison is right.
    lanes_out<v> a, b;
    for (int h = 0; h < (half ? 1 : 2); ++h) {
        // A whole step's first vector holds lines 0, 1, 4 and 5, the
        // second 2, 3, 6 and 7: the join below, within each 16 bytes, then
        // puts the eight in order.
        u64 bytes;
        for (int j = 0; j < v::lanes; ++j) {
            int k = half ? j : 2 * h + (j & 1) + 4 * (j >> 1);
            // From the step's own offsets: Clang makes each line's index
            // from i again otherwise, three instructions a line.
            std::uint32_t end = last ? ends[i + k < count ? i + k : count - 1] : (ends + i)[k];
            bytes[j] = load8(p + end - 8);
        }
        auto lf = (u64)((u8)bytes == '\n');
        lf |= lf >> 8;
        lf |= lf >> 16;
        lf |= lf >> 32;
        read_lanes<v>(bytes, ~lf, lf, h == 0 ? a : b);
    }
    // Each line's place's bytes summed, its marks of bad among them (a byte
    // of ones: 255 or more, where a plain line's is its place, at most 17).
    u32 sa = (u32)__builtin_ia32_psadbw256((i8x32)(a.place_bytes | a.bad), i8x32{});
    u32 sb = sa;
    if constexpr (!half)
        sb = (u32)__builtin_ia32_psadbw256((i8x32)(b.place_bytes | b.bad), i8x32{});
    // The digits' value, 10^4 q0 + q1, an exact integer: pairs 10 d0 + d1
    // and quadruples 100 p0 + p1 by a product and sum of neighbours each,
    // then both vectors' quadruples packed to 16 bits (a 16 bytes' lines
    // beside the other's) and joined by a third, which puts the lines in
    // order as the join of the sums below does.
    constexpr i16x16 by100 = {100, 1, 100, 1, 100, 1, 100, 1, 100, 1, 100, 1, 100, 1, 100, 1};
    constexpr i16x16 by10000 = {10000, 1, 10000, 1, 10000, 1, 10000, 1,
                                10000, 1, 10000, 1, 10000, 1, 10000, 1};
    constexpr i8x32 by10 = {10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1,
                            10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1};
    auto qa = __builtin_ia32_pmaddwd256(__builtin_ia32_pmaddubsw256((i8x32)a.value, by10), by100);
    auto qb = qa;
    if constexpr (!half)
        qb = __builtin_ia32_pmaddwd256(__builtin_ia32_pmaddubsw256((i8x32)b.value, by10), by100);
    auto value = (u32)__builtin_ia32_pmaddwd256(__builtin_ia32_packssdw256(qa, qb), by10000);
    // The lanes in line order: a half step's four, twice.
    u32 places;
    if constexpr (half) {
        places = __builtin_shufflevector(sa, sa, 0, 2, 4, 6, 0, 2, 4, 6);
        value = __builtin_shufflevector(value, value, 0, 1, 4, 5, 0, 1, 4, 5);
    } else {
        places = __builtin_shufflevector(sa, sb, 0, 2, 8, 10, 4, 6, 12, 14);
    }
    // A lane is bad where it is not zero: a value from 2^24 on, or a sum of
    // 255 or more (a plain line's, at most 17, stays below 2^24 by 2^19).
    auto bad = (u32)((i32)(e - before) > 9) | ((value | (places << 19)) >> 24);
    // An exact integer below 2^24, an exact float, by an exact power of
    // ten, 10^frac: one division, correctly rounded. The sign goes on the
    // quotient's dividend, exactly, since rounding to nearest is symmetric.
    auto divisor = __builtin_ia32_permvarsf256(wide_pow10, (i32)(places >> 1));
    auto dividend = __builtin_convertvector((i32)value, f32);
    f32 q = (f32)((u32)dividend ^ (places << 31)) / divisor;
    // The bad lanes joined, to one test for the step; found one by one only
    // when a line is declined.
    if (!last && __builtin_ia32_ptestz256((i64x4)bad, (i64x4)bad)) [[likely]] {
        std::memcpy(values, &q, step * sizeof(float));
        return step;
    }
    int n = last ? count - i : step;
    int good = 0;
    while (good < n && bad[good] == 0)
        ++good;
    for (int j = 0; j < good; ++j)
        values[j] = q[j];
    return good;
}

CTOF_WIDE_TARGET [[gnu::always_inline]] inline int
read_wide_with(const unsigned char* p, std::uint32_t first, const std::uint32_t* ends, int count,
               const unsigned char* lo, float* values) {
    using v = wide;
    // As read_plain_with; and the first line's bytes are told from the
    // bytes before it by the line feed before it, which the wide way needs
    // there.
    if (count == 0 || p + first - lo < 8 || (p + first)[-1] != '\n')
        return 0;
    using u32 = v::u32;
    constexpr int step = 2 * v::lanes;
    // e holds each line's line feed's offset, before the one before it.
    // First a half step, whose lanes past count are the last line's.
    u32 e, before;
    if (count < v::lanes) {
        for (int j = 0; j < step; ++j) {
            int k = j % v::lanes < count ? j % v::lanes : count - 1;
            e[j] = ends[k];
            before[j] = k == 0 ? first - 1 : ends[k - 1];
        }
        return wide_step<true, true>(p, ends, 0, count, e, before, values);
    }
    for (int j = 0; j < step; ++j) {
        e[j] = ends[j % v::lanes];
        before[j] = j % v::lanes == 0 ? first - 1 : ends[j % v::lanes - 1];
    }
    int i = wide_step<false, true>(p, ends, 0, count, e, before, values);
    if (i < v::lanes)
        return i;
    // Then whole steps, from ends[i - 1] on.
    for (; i + step <= count; i += step) {
        std::memcpy(&e, ends + i, sizeof e);
        std::memcpy(&before, ends + i - 1, sizeof before);
        int good = wide_step<false, false>(p, ends, i, count, e, before, values + i);
        if (good < step)
            return i + good;
    }
    if (i == count)
        return count;
    // The last lines' offsets, and past count the last one's again.
    for (int j = 0; j < step; ++j) {
        e[j] = ends[i + j < count ? i + j : count - 1];
        before[j] = j > 0 ? e[j - 1] : ends[i - 1];
    }
    return i + wide_step<true, false>(p, ends, i, count, e, before, values + i);
}
#endif
} // namespace

int read_plain_narrow(const unsigned char* p, std::uint32_t first, const std::uint32_t* ends,
                      int count, const unsigned char* lo, float* values) noexcept {
    return read_plain_with<narrow>(p, first, ends, count, lo, values);
}

#if CTOF_WIDE_WAY
CTOF_WIDE_TARGET int read_plain_wide(const unsigned char* p, std::uint32_t first,
                                     const std::uint32_t* ends, int count, const unsigned char* lo,
                                     float* values) noexcept {
    return read_wide_with(p, first, ends, count, lo, values);
}

namespace {

using plain_way = int (*)(const unsigned char*, std::uint32_t, const std::uint32_t*, int,
                          const unsigned char*, float*) noexcept;

// The way is chosen once, at start-up.
const plain_way chosen_way = wide_lanes_at_hand() ? read_plain_wide : read_plain_narrow;

} // namespace

int read_plain(const unsigned char* p, std::uint32_t first, const std::uint32_t* ends, int count,
               const unsigned char* lo, float* values) noexcept {
    return chosen_way(p, first, ends, count, lo, values);
}
#else
// The narrow way alone: read_plain is it, with no choice to make.
int read_plain_wide(const unsigned char* p, std::uint32_t first, const std::uint32_t* ends,
                    int count, const unsigned char* lo, float* values) noexcept {
    return read_plain_with<narrow>(p, first, ends, count, lo, values);
}

int read_plain(const unsigned char* p, std::uint32_t first, const std::uint32_t* ends, int count,
               const unsigned char* lo, float* values) noexcept {
    return read_plain_with<narrow>(p, first, ends, count, lo, values);
}
#endif

bool read_plain_one(const unsigned char* s, const unsigned char* end, float& value) noexcept {
    const unsigned char* q = s;
    bool negative = q != end && *q == '-';
    if (q != end && (*q == '-' || *q == '+'))
        ++q;
    std::uint64_t w = 0;
    int digits = 0;
    int frac = 0;
    bool point = false;
    for (; q != end; ++q) {
        if (*q >= '0' && *q <= '9') {
            w = w * 10 + static_cast<std::uint32_t>(*q - '0');
            ++digits;
            frac += point ? 1 : 0;
        } else if (*q == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    // Eight bytes at most, one digit at least, an exact float.
    if (end - s > 8 || digits == 0 || w >= (1u << 24))
        return false;
    float f = static_cast<float>(w);
    float pow = 1; // 10^frac, exact: one division gives the nearest float
    for (int i = 0; i < frac; ++i)
        pow *= 10;
    value = (negative ? -f : f) / pow;
    return true;
}

} // namespace ctof

// SPDX-License-Identifier: MIT
#include "lanes/plain_lanes.hpp"

#include <bit>
#include <cstring>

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

// keep_of[len] marks the last len bytes of a word, a line's bytes before
// its line feed: 1 to 8 of them; an empty or longer line (9, for all those)
// keeps none, and then has no digit and is bad.
constexpr std::uint64_t keep_of[10] = {0,
                                       0xff00000000000000,
                                       0xffff000000000000,
                                       0xffffff0000000000,
                                       0xffffffff00000000,
                                       0xffffffffff000000,
                                       0xffffffffffff0000,
                                       0xffffffffffffff00,
                                       0xffffffffffffffff,
                                       0};

// The work of each line of a vector, in its lane, for the scalar step after
// it, an array each, so that a vector is stored whole: bad, not zero when the line
// is no plain number; divisor, the place of its power of ten in
// signed_pow10, 2 frac + negative, in the low 4 bits; value, the digits'
// value, a float, in the low 32 bits.
struct lanes_out {
    std::uint64_t bad[lanes_max];
    std::uint64_t divisor[lanes_max];
    std::uint64_t value[lanes_max];
};

// lanes_of reads lines i to i + lanes - 1 into out; prev is the offset of
// the line feed before line i (one before the first line's start). In the
// last vector, the lines from count on end where the last one does: their
// eight bytes are its own, and their size, one less than none, keeps none:
// bad.
template <class v, bool last>
[[gnu::always_inline]] inline void lanes_of(const unsigned char* p, const std::uint32_t* ends,
                                            int i, int count, std::uint32_t prev, lanes_out& out) {
    constexpr int lanes = v::lanes;
    // A cast between these vector types keeps the bits, as a view of the
    // same bytes by lanes of another width.
    using u8 = typename v::u8;
    using u16 = typename v::u16;
    using u32 = typename v::u32;
    using u64 = typename v::u64;
    using i32 = typename v::i32;
    using f32 = typename v::f32;
    u64 bytes;
    u64 keep;
    for (int j = 0; j < lanes; ++j) {
        // The line's bytes, right-aligned on its line feed, and the bytes
        // of them that are the line's.
        std::uint32_t end = ends[!last || i + j < count ? i + j : count - 1];
        std::uint32_t len = end - prev - 1;
        prev = end;
        bytes[j] = load8(p + end - 8);
        keep[j] = keep_of[len < 9 ? len : 9];
    }
    auto b = (u8)bytes;
    auto k = (u8)keep;
    u8 d = b - '0';
    auto digit = (u8)(d < 10);
    auto point = (u8)(b == '.');
    auto sign = (u8)((b == '-') | (b == '+'));
    auto first = (u8)(keep & ~(keep << 8)); // the line's first byte
    // Bad: a byte of the line that is no digit, no point and no sign in the
    // first place; two points; no digit.
    auto stray = (u64)(k & ~(digit | point | (sign & first)));
    auto pt = (u64)(point & k);
    auto digits = (u64)(digit & k);
    auto two = pt & (0x80 * ones); // one bit a point, for the test of a second
    // A line of sign and point alone has no digit in its last two bytes; a
    // plain number has one there, since its one point has a digit beside it.
    auto nodigit = ~digits & ~(digits << 8) & (std::uint64_t{1} << 63);
    auto bad = stray | (two & (two - 1)) | nodigit;
    // The digits alone, the point's byte, a sign's and the bytes before the
    // line's 0 (leading zeros); then the bytes up to the point's move up
    // one, over it: at or below it, the byte before, by the smear of its
    // mark downwards.
    auto x = (u64)d & digits;
    auto below = pt | (pt >> 8);
    below |= below >> 16;
    below |= below >> 32;
    x ^= (x ^ (x << 8)) & below;
    // The eight digits, the first the most significant, in the low byte:
    // pairs 10 d0 + d1 in 16 bits (the product by 10 * 2^8 + 1 puts it in
    // the high byte), then quadruples 100 p0 + p1 in 32 bits, then
    // 10^4 q0 + q1.
    auto pairs = ((u16)x * static_cast<std::uint16_t>(10 * 256 + 1)) >> 8;
    // 100 for the low half of each 32 bits, the more significant pair, 1 for
    // the high half, on either byte order.
    auto by100 = (u16)(u32{} + ((1u << 16) | 100));
    auto quads = (u32)(pairs * by100);
    quads = (quads & 0xffff) + (quads >> 16);
    // Then the value as a float, q0 10^4 + q1, in the low 32 bits of each
    // lane. Below 2^24 it is exact: q0 10^4 is then below 2^24, exact, and
    // so is the sum. From 2^24 on, the products and the sum, rounded, are
    // 2^24 or more: those are bad, and the scanner reads them.
    auto halves = __builtin_convertvector((i32)quads, f32);
    halves *= (f32)(u64{} + ((u64{} + std::bit_cast<std::uint32_t>(1.0f)) << 32 |
                             std::bit_cast<std::uint32_t>(10000.0f)));
    halves += (f32)((u64)halves >> 32);
    bad |= (u64)(halves >= 16777216.0f) & 0xffffffff;
    // The divisor's place: twice the digits after the point (the bytes above
    // it; all eight when there is none, and 16 is then 0 in 4 bits), and 1
    // for a minus sign in the first place, summed over the bytes.
    auto minus = (u64)((u8)(b == '-') & first);
    auto places = ((~below >> 6) & (0x02 * ones)) | ((minus >> 7) & ones);
    places += places >> 8;
    places += places >> 16;
    places += places >> 32;
    std::memcpy(out.bad, &bad, sizeof bad);
    std::memcpy(out.divisor, &places, sizeof places);
    std::memcpy(out.value, &halves, sizeof halves);
}

// read_plain_with is inlined into each way, so that its vectors are
// compiled for that way's processor. It reads a vector of lines, then takes
// their values up to the first bad one: a declined line costs the lines of
// its vector at most.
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
    // take stores the values of lines i to i + n - 1 of a vector, up to the
    // first bad one, and tells whether all were good.
    auto take = [&](const lanes_out& out, int i, int n) {
        for (int j = 0; j < n; ++j) {
            if (out.bad[j] != 0) [[unlikely]] {
                count = i + j;
                return false;
            }
            auto d = static_cast<unsigned>(out.divisor[j] & 15);
            // An exact float by an exact power of ten: one division,
            // correctly rounded.
            auto w = std::bit_cast<float>(static_cast<std::uint32_t>(out.value[j]));
            values[i + j] = w / signed_pow10[d / 2][d % 2];
        }
        return true;
    };
    int i = 0;
    for (; i + v::lanes <= count; i += v::lanes) {
        lanes_out out{};
        lanes_of<v, false>(p, ends, i, count, prev, out);
        prev = ends[i + v::lanes - 1];
        if (!take(out, i, v::lanes))
            return count;
    }
    if (i < count) {
        lanes_out out{};
        lanes_of<v, true>(p, ends, i, count, prev, out);
        take(out, i, count - i);
    }
    return count;
}

} // namespace

int read_plain_narrow(const unsigned char* p, std::uint32_t first, const std::uint32_t* ends,
                      int count, const unsigned char* lo, float* values) noexcept {
    return read_plain_with<narrow>(p, first, ends, count, lo, values);
}

#if CTOF_WIDE_WAY
CTOF_WIDE_TARGET int read_plain_wide(const unsigned char* p, std::uint32_t first,
                                     const std::uint32_t* ends, int count, const unsigned char* lo,
                                     float* values) noexcept {
    return read_plain_with<wide>(p, first, ends, count, lo, values);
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

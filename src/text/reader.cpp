// SPDX-License-Identifier: MIT
#include "text/reader.hpp"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

#include "index/line_index.hpp"
#include "lanes/plain_lanes.hpp"
#include "lanes/pow10.hpp"
#include "lanes/word_digits.hpp"
#include "text/to_float.hpp"

namespace ctof {

// The scanner, scan, reads a token in the order of the grammar: a sign,
// digits with at most one point, an exponent. It sees the bytes only through
// the cursor, which refills where they run out, so it reads as the grammar
// does. Where eight bytes are held it takes the digits eight at once. The
// digits go into one 64-bit word while there are at most word_digits of
// them, and past that into the reader's bounded decimal. An exponent marker
// is decided by a mark: the scanner takes the marker, a sign, and looks for a
// digit; when none comes the number ends before the marker, which stays in
// the input.
//
// When the cursor has no next byte, the scanner finishes as at the end of
// input; the caller then tells from the cursor whether that was the end or a
// halt that makes the token count for nothing.

namespace {

// is_space tests first for the bytes above the space, the common answer
// (a sign or a digit after a line feed), in one comparison.
bool is_space(int c) {
    return c <= ' ' && (c == ' ' || (c >= '\t' && c <= '\r'));
}
bool is_sign(int c) {
    return c == '+' || c == '-';
}
bool is_digit(int c) {
    return static_cast<unsigned>(c - '0') < 10;
}

// word_pow10[k] is 10^k for the k <= 8 digits that one word of the text adds.
constexpr auto word_pow10 = pow_table<std::uint64_t, 9>();

// spill moves the word_digits digits held in w, the last frac of them after
// the point, into dec, which takes the number's further digits: once, when
// the digit after them arrives. Out of line and given the word by value, so
// that the parsed number stays in registers on the common way.
[[gnu::noinline]] void spill(decimal& dec, std::uint64_t w, int frac) {
    dec.count = 0;
    dec.sticky = false;
    dec.point = 0;
    std::uint8_t d[word_digits];
    for (int i = word_digits - 1; i >= 0; --i) {
        d[i] = static_cast<std::uint8_t>(w % 10);
        w /= 10;
    }
    for (int i = 0; i < word_digits; ++i)
        add_digit(dec, d[i], i >= word_digits - frac);
}

// first_set returns the index of the byte of the lowest bit set in m; 8 when
// m is 0.
unsigned first_set(std::uint64_t m) {
    return static_cast<unsigned>(std::countr_zero(m)) / 8;
}

// first_digits reads the common number's digits: the first a digit, a
// point among them or none, all ending within the eight bytes held. It takes
// them with one load, one classification of its bytes and one conversion,
// and returns true; else it takes nothing and returns false, and digits reads
// them. Tried before the scanner looks at the first byte for a point or a
// digit, it answers those checks too.
[[gnu::always_inline]] inline bool first_digits(cursor& c, parsed& n) {
    if (!held8(c))
        return false;
    std::uint64_t x = load8(c) ^ (0x30 * ones);
    std::uint64_t bad = nondigits(x);
    // tz is 8 k + 7 for the first byte k that is no digit, 64 when there is
    // none; 15 to 63 when the first byte is a digit and the digits end among
    // the eight. Told by the bit's index, and the point's bytes found from
    // bad alone, this step takes fewer instructions than with the lowest bit
    // isolated.
    auto tz = static_cast<unsigned>(std::countr_zero(bad));
    if (tz - 15 > 48)
        return false;
    unsigned k = tz / 8;
    n.wide = false;
    // The byte that ends the digits is read by a shift of the word by its
    // index, k bytes, fewer instructions than a mask of it.
    if (((x >> (8 * k)) & 0xff) != ('.' ^ '0')) {
        n.w = digits_value(x, k);
        n.nd = static_cast<int>(k);
        n.frac = 0;
        take8(c, k);
        return true;
    }
    // A point: the bytes after it move down one, over it. The fraction's
    // digits end where the first byte after the point that is no digit
    // stands, if it is among the eight: the next bit of bad. below marks
    // the bytes before the point: bad ^ (bad - 1) has the bits up to the
    // point's bit 7.
    std::uint64_t after = bad & (bad - 1);
    if (after == 0)
        return false;
    unsigned nd = first_set(after) - 1;
    std::uint64_t below = (bad ^ (bad - 1)) >> 8;
    x = (x & below) | ((x >> 8) & ~below);
    n.w = digits_value(x, nd);
    n.nd = static_cast<int>(nd);
    // nd >= k (equal when the point ends the number, as in "12."), and
    // nd <= 6, the fraction's end being among the eight bytes, so the mask
    // changes nothing; it tells the compiler that frac is 0 to 7, and
    // to_float's range test of the exponent goes, with the choice between
    // division and product.
    n.frac = static_cast<int>((nd - k) & 7);
    take8(c, nd + 1);
    return true;
}

// digits reads digits with at most one point, the first a digit, into n (and
// dec past word_digits digits); point tells whether the point came before
// the first digit. It returns the byte after them, not taken; -1 when there
// is none.
[[gnu::always_inline]] inline int digits(cursor& c, parsed& n, decimal& dec, bool point) {
    n.w = 0;
    n.nd = 0;
    n.frac = 0;
    n.wide = false;
    for (;;) {
        if (held8(c)) {
            std::uint64_t x = load8(c) ^ (0x30 * ones);
            unsigned k = first_set(nondigits(x));
            if (k == 8 && n.wide) {
                add_eight(dec, x, point);
                take8(c, 8);
                continue;
            }
            if (k > 0 && n.nd + static_cast<int>(k) <= word_digits) {
                n.w = n.w * word_pow10[k] + digits_value(x, k);
                n.nd += static_cast<int>(k);
                n.frac += point ? static_cast<int>(k) : 0;
                take8(c, k);
                if (k == 8)
                    continue;
            }
        }
        int ch = peek(c);
        if (is_digit(ch)) {
            auto d = static_cast<unsigned>(ch - '0');
            if (n.nd < word_digits) {
                n.w = n.w * 10 + d;
                ++n.nd;
                n.frac += point ? 1 : 0;
            } else {
                if (!n.wide)
                    spill(dec, n.w, n.frac);
                n.wide = true;
                add_digit(dec, d, point);
            }
        } else if (ch == '.' && !point) {
            point = true;
        } else {
            return ch;
        }
        skip(c);
    }
}

bool is_marker(int c) {
    return (c | 0x20) == 'e';
}

// exponent reads an exponent into n.x, when the marker, the next byte, is
// followed by digits, or by a sign and digits; else it leaves the marker in
// the input.
[[gnu::always_inline]] inline void exponent(cursor& c, parsed& n) {
    set_mark(c);
    skip(c);
    int ch = peek(c);
    bool negative = ch == '-';
    if (is_sign(ch)) {
        skip(c);
        ch = peek(c);
    }
    if (!is_digit(ch)) {
        to_mark(c);
        return;
    }
    drop_mark(c);
    std::int64_t x = 0;
    do {
        if (x < decimal_exp_max)
            x = x * 10 + (ch - '0');
        skip(c);
        ch = peek(c);
    } while (is_digit(ch));
    if (x > decimal_exp_max)
        x = decimal_exp_max;
    n.x = negative ? -x : x;
}

// What scan found: a word that is no number; a number; or a plain number,
// one that first_digits read whole, and that no exponent marker follows: its
// record has n.x 0 and is not wide.
enum class form : std::uint8_t { word, number, plain };

// scan reads the token at the cursor, whose first byte ch is held and is not
// white space: a number into n, or a word up to the next white space.
[[gnu::always_inline]] inline form scan(cursor& c, int ch, parsed& n, decimal& dec) {
    // The sign is taken without a branch on it, which half of the inputs
    // would mispredict.
    n.negative = ch == '-';
    skip_if(c, is_sign(ch));
    // After the common number's digits the next byte is among the eight,
    // and the exponent takes the byte that the scanner last looked at, with
    // no second look.
    bool held = first_digits(c, n);
    if (held) {
        ch = peek_held(c);
    } else {
        ch = peek(c);
        bool point = ch == '.';
        if (point) {
            skip(c);
            ch = peek(c);
        }
        if (!is_digit(ch)) {
            while (ch >= 0 && !is_space(ch)) {
                skip(c);
                ch = peek(c);
            }
            return form::word;
        }
        ch = digits(c, n, dec, point);
    }
    n.x = 0;
    if (is_marker(ch)) {
        exponent(c, n);
        if (n.wide)
            add_exponent(dec, n.x);
    } else if (held) {
        return form::plain;
    }
    return form::number;
}

} // namespace

shown_text show(const reading& r) noexcept {
    shown_text t;
    auto size = static_cast<std::size_t>(r.end - r.text);
    t.longer = size > shown_max;
    t.size = static_cast<std::uint8_t>(t.longer ? shown_max : size);
    std::memcpy(t.bytes, r.text, t.size);
    return t;
}

namespace {

// How a token's reading ends: a number, after which the block goes on; a
// reading that ends the block; or none, when the bytes held did not finish
// the token, which begins the next block.
enum class step : std::uint8_t { number, last, none };

// token skips white space and reads the token after it into r, and after a
// plain number the line feed that follows it, if one does. It is
// inlined twice: for the block's first token, where the cursor may refill,
// and in the loop of the later ones, where it may not and the compiler drops
// the refill from the loop.
[[gnu::always_inline]] inline step token(cursor& c, std::uint64_t& line, reading& r, float& value,
                                         decimal& dec) noexcept {
    int ch = peek(c);
    while (is_space(ch)) {
        line += ch == '\n' ? 1 : 0;
        skip(c);
        ch = peek(c);
    }
    r.line = line;
    if (ch < 0) {
        value = 0;
        if (c.why == halt::unheld)
            return step::none;
        r.kind = c.why == halt::end      ? outcome::end
                 : c.why == halt::failed ? outcome::failed
                                         : outcome::stopped;
        return step::last;
    }
    begin_text(c);
    parsed n{};
    form f = scan(c, ch, n, dec);
    // A plain number's record is given to to_float with its zero exponent
    // and narrowness spelt out, so that the compiler drops to_float's tests
    // of them and keeps the record in registers. It has at most seven
    // digits (eight bytes held, the byte after them among them), so
    // w < 10^7 < 2^24 and the mask changes nothing; it tells the compiler
    // that to_float's first way serves, and the others go from this path.
    if (f == form::plain) {
        end_text(c, r.text, r.end);
        r.kind = outcome::number;
        // The sign is read again from the text's first byte, the one the
        // scanner took it from, whose address the plain path has in a
        // register, rather than kept from the scan through the digits' work.
        unsigned negative = r.text[0] == '-';
        value = to_float(parsed{n.w & 0xffffff, 0, n.nd, n.frac, negative, false}, dec);
        // One line feed after a number is the common white space. The
        // scan of a plain number has seen the byte after it, held, so it is
        // taken here with no test of the bytes held, where the next token
        // would test them twice, for it and for the byte after it; marked
        // likely, so that it is laid out in the loop.
        if (peek_held(c) == '\n') [[likely]] {
            ++line;
            skip(c);
        }
        return step::number;
    }
    value = 0;
    if (c.why > halt::end) {
        if (c.why == halt::unheld) {
            to_text_start(c);
            return step::none;
        }
        r.kind = c.why == halt::failed ? outcome::failed : outcome::stopped;
        return step::last;
    }
    end_text(c, r.text, r.end);
    if (f == form::word) {
        r.kind = outcome::not_a_number;
        return step::last;
    }
    r.kind = outcome::number;
    value = to_float(n, dec);
    return step::number;
}

// take_line_feed takes a line feed at the cursor, held, as the next token
// would, so that the cursor stands at a line's start after a number that is
// followed by one.
inline void take_line_feed(cursor& c, std::uint64_t& line) noexcept {
    if (c.p != c.e && *c.p == '\n') {
        ++line;
        skip(c);
    }
}

// The readings of the numbers that the lanes read are stored 16 bytes at a
// time where pointers have 64 bits: kind and line in one vector, which the
// next reading's is one line past; text and end, the byte after the line
// feed before the line and its own line feed, in another, from the two
// offsets side by side in ends.
constexpr bool fill_by_vectors = outcome::number == outcome{} && offsetof(reading, line) == 8 &&
                                 offsetof(reading, text) == 16 && offsetof(reading, end) == 24 &&
                                 sizeof(reading) == 32 && sizeof(std::uintptr_t) == 8;

// fill_numbers writes the readings r[0, n) of lines from line on, the line
// feed before the first at base + at[0] and each one's own at base + at[1]
// on.
inline void fill_numbers(reading* r, int n, std::uint64_t line, const unsigned char* base,
                         const std::uint32_t* at) noexcept {
    if constexpr (fill_by_vectors) {
        using u64x2 = std::uint64_t __attribute__((vector_size(16)));
        using u32x4 = std::uint32_t __attribute__((vector_size(16)));
        u64x2 kind_line = {0, line};
        auto b = reinterpret_cast<std::uintptr_t>(base);
        const u64x2 from_base = {b + 1, b};
        // Unrolled four times, so that the loop's own steps and test come
        // once for four readings. Written as the one loop, which each
        // compiler unrolls in its own way: spelt out by hand, the loop cost
        // read_block's other paths, those of the lines the lanes decline.
#pragma GCC unroll 4
        for (int i = 0; i < n; ++i) {
            // The two offsets, each widened to 64 bits by the zeros put
            // above it (after it on a big-endian processor): one load and
            // one interleave.
            std::uint64_t two;
            std::memcpy(&two, at + i, sizeof two);
            auto both = (u32x4)u64x2{two, 0};
            u64x2 wide;
            if constexpr (std::endian::native == std::endian::little)
                wide = (u64x2)__builtin_shufflevector(both, u32x4{}, 0, 4, 1, 5);
            else
                wide = (u64x2)__builtin_shufflevector(both, u32x4{}, 4, 0, 5, 1);
            u64x2 text_end = wide + from_base;
            auto to = reinterpret_cast<unsigned char*>(r + i);
            std::memcpy(to, &kind_line, sizeof kind_line);
            std::memcpy(to + 16, &text_end, sizeof text_end);
            kind_line += u64x2{0, 1};
        }
    } else {
        for (int i = 0; i < n; ++i) {
            r[i].kind = outcome::number;
            r[i].line = line + static_cast<std::uint64_t>(i);
            r[i].text = reinterpret_cast<const char*>(base + at[i] + 1);
            r[i].end = reinterpret_cast<const char*>(base + at[i + 1]);
        }
    }
}

#if CTOF_WIDE_WAY
// The wide way's fill, for a processor with AVX2: two readings a turn, the
// three offsets of both widened to 64 bits and put side by side by one
// shuffle, each reading then one 32-byte store; a call through the way
// chosen at start-up, made only where there is a reading to fill.
CTOF_WIDE_TARGET void fill_numbers_wide(reading* r, int n, std::uint64_t line,
                                        const unsigned char* base,
                                        const std::uint32_t* at) noexcept {
    if constexpr (fill_by_vectors) {
        using u64x4 = std::uint64_t __attribute__((vector_size(32)));
        using u32x8 = std::uint32_t __attribute__((vector_size(32)));
        auto b = reinterpret_cast<std::uintptr_t>(base);
        const u64x4 from_base = {b + 1, b, b + 1, b};
        u64x4 kind_line = {0, line, 0, line + 1};
        int i = 0;
        // Unrolled, so that the loop's own steps and test come once for
        // eight readings.
#pragma GCC unroll 4
        for (; i + 2 <= n; i += 2) {
            // The offsets past the two readings' three are loaded and not
            // used: ends has room past the offsets it holds.
            u32x8 eight;
            std::memcpy(&eight, at + i, sizeof eight);
            auto both = (u64x4)__builtin_shufflevector(eight, u32x8{}, 0, 8, 1, 8, 1, 8, 2, 8);
            u64x4 text_end = both + from_base;
            u64x4 first = __builtin_shufflevector(kind_line, text_end, 0, 1, 4, 5);
            u64x4 second = __builtin_shufflevector(kind_line, text_end, 2, 3, 6, 7);
            std::memcpy(r + i, &first, sizeof first);
            std::memcpy(r + i + 1, &second, sizeof second);
            kind_line += u64x4{0, 2, 0, 2};
        }
        if (i < n)
            fill_numbers(r + i, n - i, line + static_cast<std::uint64_t>(i), base, at + i);
    } else {
        fill_numbers(r, n, line, base, at);
    }
}

void fill_numbers_narrow(reading* r, int n, std::uint64_t line, const unsigned char* base,
                         const std::uint32_t* at) noexcept {
    fill_numbers(r, n, line, base, at);
}

using fill_way = void (*)(reading*, int, std::uint64_t, const unsigned char*,
                          const std::uint32_t*) noexcept;

// The way is chosen once, at start-up, as the lanes' is.
const fill_way chosen_fill = wide_lanes_at_hand() ? fill_numbers_wide : fill_numbers_narrow;
#endif

} // namespace

// The block's later readings come from the lines whose line feeds are held:
// the index finds those, the lanes read the plain numbers among them, and a
// line they decline goes to the scanner, token by token, until the cursor
// stands at a line's start again. What follows the last line feed held goes
// to the scanner too, which leaves a token that the bytes held do not finish
// for the next block. So the block holds the same readings whichever way
// each was read.
static_assert(block_max <= index_max && block_max <= plain_max);

int read_block(reader& rd, reading (&out)[block_max], float (&values)[block_max]) noexcept {
    cursor c = open(*rd.in, rd.kept);
    std::uint64_t line = rd.line; // in a register, not in memory, while the block is read
    // The first token is read whatever it takes; it is a reading, since the
    // cursor refills until it is finished.
    reading* r = out + 1;
    float* v = values + 1;
    reading* const last = out + block_max;
    bool done = token(c, line, out[0], values[0], rd.dec) != step::number;
    if (!done) {
        c.may_refill = false;
        take_line_feed(c, line);
        std::uint32_t ends[index_max + index_slack];
        while (!done && r != last) {
            int room = static_cast<int>(last - r);
            const unsigned char* base = c.p;
            int k = index_lines(base, c.e, ends, room);
            int j = 0; // the line at whose start the cursor stands
            for (;;) {
                std::uint32_t first = j == 0 ? 0 : ends[j - 1] + 1;
                int count = std::min(k - j, static_cast<int>(last - r));
                int plain = read_plain(base, first, ends + j, count, c.in->buf, v);
                if (plain > 0) {
                    r->kind = outcome::number;
                    r->line = line;
                    r->text = reinterpret_cast<const char*>(base + first);
                    r->end = reinterpret_cast<const char*>(base + ends[j]);
#if CTOF_WIDE_WAY
                    if (plain > 1)
                        chosen_fill(r + 1, plain - 1, line + 1, base, ends + j);
#else
                    fill_numbers(r + 1, plain - 1, line + 1, base, ends + j);
#endif
                    r += plain;
                    line += static_cast<std::uint64_t>(plain);
                    c.p = base + ends[j + plain - 1] + 1;
                }
                v += plain;
                j += plain;
                if (j == k || r == last)
                    break;
                // Line j is declined: the scanner reads on until the cursor
                // stands at a line's start, then the lanes go on from the
                // line that starts there, if the index holds it.
                do {
                    step st = token(c, line, *r, *v, rd.dec);
                    if (st == step::none) {
                        done = true;
                        break;
                    }
                    ++r;
                    ++v;
                    if (st == step::last) {
                        done = true;
                        break;
                    }
                    take_line_feed(c, line);
                } while (r != last && c.p != c.e && c.p[-1] != '\n');
                if (done || r == last || c.p == c.e)
                    break;
                auto at = static_cast<std::uint32_t>(c.p - base);
                while (j < k && ends[j] < at)
                    ++j;
                if (j == k)
                    break;
            }
            // Fewer line feeds than room, all taken: none is left among the
            // bytes held.
            if (j == k && k < room)
                break;
        }
        // After the last line feed held: the scanner, as far as the bytes
        // held finish its tokens.
        for (; !done && r != last; ++r, ++v) {
            step st = token(c, line, *r, *v, rd.dec);
            if (st == step::none)
                break;
            if (st == step::last) {
                ++r;
                break;
            }
        }
    }
    rd.line = line;
    close(c);
    return static_cast<int>(r - out);
}

} // namespace ctof

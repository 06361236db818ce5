// SPDX-License-Identifier: MIT
#pragma once

// Test plumbing: bytes fed through a real descriptor into an input, and the
// readings collected, with a text form of a reading for comparisons.

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "io/input.hpp"
#include "text/reader.hpp"

#ifdef _WIN32
#include <io.h>
#define ctof_fileno _fileno
#else
#include <unistd.h>
#define ctof_fileno fileno
#endif

using namespace ctof;

// A temporary file (removed when closed) holding bytes, positioned at its
// start; nullptr if none could be made. std::tmpfile fails now and then
// where several test programs make temporary files at once (seen under wine
// on two cores: one failure among the thousands of files reader_cases
// makes), so a failed attempt is tried again, a bounded number of times.
inline std::FILE* temp_with(std::string_view bytes) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::FILE* f = std::tmpfile();
        if (f == nullptr)
            continue;
        if (std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() && std::fflush(f) == 0) {
            std::rewind(f);
            return f;
        }
        std::fclose(f);
    }
    return nullptr;
}

// What a reading gives, as the tests compare it: the program's range rule
// applied (a number whose float is infinite is out of range), and stopped
// and failed told apart.
enum class seen : std::uint8_t { number, out_of_range, not_a_number, end, failed, stopped };

// A reading copied out of its block: its text as a message shows it, and
// with failed the input's errno.
struct got {
    seen kind;
    float value;
    std::uint64_t line;
    shown_text text;
    int err;
};

inline got got_of(const reading& r, float value, const input& in) {
    got g{seen::end, value, r.line, {}, 0};
    switch (r.kind) {
    case outcome::number:
        g.kind = std::isinf(value) ? seen::out_of_range : seen::number;
        g.text = show(r);
        break;
    case outcome::not_a_number:
        g.kind = seen::not_a_number;
        g.text = show(r);
        break;
    case outcome::end:
        g.kind = seen::end;
        break;
    case outcome::failed:
        g.kind = seen::failed;
        g.err = in.err;
        break;
    case outcome::stopped:
        g.kind = seen::stopped;
        break;
    }
    return g;
}

// A quiet NaN with a payload of its own, which no reading's value has.
inline constexpr std::uint32_t unset_value = 0x7fc0ffee;

// read_input returns the readings of the input, block by block, up to and
// including the first end, failure or stop. Every reading but end consumes
// a byte, so a reader that loops without consuming is cut off after limit
// readings (and the comparison shows it).
inline std::vector<got> read_input(input& in, std::size_t limit) {
    reader rd{&in};
    std::vector<got> all;
    reading block[block_max];
    float values[block_max];
    while (all.size() < limit) {
        // The reader sets every reading's value, 0 where it is no number:
        // what it leaves alone keeps a marker, which describe shows.
        std::fill(std::begin(values), std::end(values), std::bit_cast<float>(unset_value));
        int n = read_block(rd, block, values);
        for (int i = 0; i < n; ++i) {
            all.push_back(got_of(block[i], values[i], in));
            seen k = all.back().kind;
            if (k == seen::end || k == seen::failed || k == seen::stopped)
                return all;
        }
    }
    return all;
}

// read_all returns the readings of bytes read through an input with the
// given cap, up to and including the first end (or failure).
inline std::vector<got> read_all(std::string_view bytes, std::size_t cap) {
    std::FILE* f = temp_with(bytes);
    if (f == nullptr)
        return {};
    auto in = std::make_unique<input>();
    in->fd = ctof_fileno(f);
    in->cap = cap;
    std::vector<got> all = read_input(*in, bytes.size() + 1);
    std::fclose(f);
    return all;
}

// A scripted input for fault tests, in place of the descriptor: it gives the
// bytes, at most cap at a time, and once fault_at of them have been given
// the next read fails with EIO.
struct script {
    std::string_view bytes;
    std::size_t fault_at;
    std::size_t given = 0;
};
inline thread_local script* current_script = nullptr;

inline long scripted_read(int, void* buf, std::size_t size) noexcept {
    script& s = *current_script;
    if (s.given == s.fault_at) {
        errno = EIO;
        return -1;
    }
    std::size_t n = std::min({size, s.bytes.size() - s.given, s.fault_at - s.given});
    std::memcpy(buf, s.bytes.data() + s.given, n);
    s.given += n;
    return static_cast<long>(n);
}

// read_failing returns the readings of bytes read through an input with the
// given cap whose read fails once fault_at bytes have been given (never if
// fault_at > bytes.size()), up to and including the first end or failure.
inline std::vector<got> read_failing(std::string_view bytes, std::size_t fault_at,
                                     std::size_t cap) {
    script s{bytes, fault_at};
    current_script = &s;
    auto in = std::make_unique<input>();
    in->fd = -1;
    in->cap = cap;
    in->read = scripted_read;
    std::vector<got> all = read_input(*in, bytes.size() + 1);
    current_script = nullptr;
    return all;
}

inline std::uint32_t bits_of(float f) {
    return std::bit_cast<std::uint32_t>(f);
}

inline float float_of(std::uint32_t b) {
    return std::bit_cast<float>(b);
}

// cat joins texts; it sidesteps a false -Wrestrict of GCC 12 on chains of
// std::string operator+ with temporaries.
template <class... T>
std::string cat(const T&... parts) {
    std::string s;
    (s.append(std::string_view(parts)), ...);
    return s;
}

// escaped shows bytes with everything but printable ASCII as \xNN.
inline std::string escaped(std::string_view s) {
    std::string out;
    for (char ch : s) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c < 0x7f && c != '\\' && c != '"') {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    return out;
}

inline const char* seen_name(seen k) {
    switch (k) {
    case seen::number:
        return "number";
    case seen::out_of_range:
        return "out_of_range";
    case seen::not_a_number:
        return "not_a_number";
    case seen::end:
        return "end";
    case seen::failed:
        return "failed";
    case seen::stopped:
        return "stopped";
    }
    return "?";
}

// A reading as expected: the whole text, which shows as its first 40 bytes
// and the longer flag.
struct want {
    seen kind;
    float value = 0; // number and out_of_range
    std::uint64_t line = 1;
    std::string text;
};

// describe gives one line for a reading, with the value's bits in hex, so
// that sequences of readings compare as strings and print legibly.
inline std::string describe(seen kind, float value, std::uint64_t line, std::string_view text,
                            bool longer) {
    char head[96];
    if (kind == seen::number || kind == seen::out_of_range)
        std::snprintf(head, sizeof head, "%s 0x%08x (%.9g) line %llu", seen_name(kind),
                      static_cast<unsigned>(bits_of(value)), static_cast<double>(value),
                      static_cast<unsigned long long>(line));
    else if (kind == seen::failed || kind == seen::stopped)
        std::snprintf(head, sizeof head, "%s", seen_name(kind)); // its text counts for nothing
    else
        std::snprintf(head, sizeof head, "%s line %llu", seen_name(kind),
                      static_cast<unsigned long long>(line));
    std::string s = head;
    if (kind != seen::end && kind != seen::failed && kind != seen::stopped)
        s += " \"" + escaped(text) + "\"" + (longer ? " longer" : "");
    return s;
}

// A reading that is no number has the value 0, +0.0, which a wanted
// reading's description never shows; any other value is shown.
inline std::string describe(const got& r) {
    std::string s = describe(r.kind, r.value, r.line, std::string_view(r.text.bytes, r.text.size),
                             r.text.longer);
    if (r.kind != seen::number && r.kind != seen::out_of_range && bits_of(r.value) != 0) {
        char value[32];
        std::snprintf(value, sizeof value, " value 0x%08x",
                      static_cast<unsigned>(bits_of(r.value)));
        s += value;
    }
    return s;
}

inline std::string describe(const want& w) {
    std::string_view t = w.text;
    bool longer = t.size() > sizeof(shown_text{}.bytes);
    if (longer)
        t = t.substr(0, sizeof(shown_text{}.bytes));
    return describe(w.kind, w.value, w.line, t, longer);
}

template <class T>
std::vector<std::string> describe_all(const std::vector<T>& rs) {
    std::vector<std::string> out;
    for (const T& r : rs)
        out.push_back(describe(r));
    return out;
}

#pragma once

// Test plumbing: bytes fed through a real descriptor into an input, and the
// readings collected, with a text form of a reading for comparisons.

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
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
// start.
inline std::FILE* temp_with(std::string_view bytes) {
    std::FILE* f = std::tmpfile();
    if (f == nullptr)
        return nullptr;
    if (std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fflush(f) != 0) {
        std::fclose(f);
        return nullptr;
    }
    std::rewind(f);
    return f;
}

// read_all returns the readings of bytes read through an input with the
// given cap, up to and including the first end (or failure). Every reading but end
// consumes a byte, so a reader that loops without consuming is cut off
// after bytes.size() + 1 readings (and the comparison shows it).
inline std::vector<reading> read_all(std::string_view bytes, std::size_t cap) {
    std::vector<reading> got;
    std::FILE* f = temp_with(bytes);
    if (f == nullptr)
        return got;
    auto in = std::make_unique<input>();
    in->fd = ctof_fileno(f);
    in->cap = cap;
    reader rd{in.get()};
    for (std::size_t i = 0; i <= bytes.size(); ++i) {
        got.push_back(read_number(rd));
        if (got.back().kind == outcome::end || got.back().kind == outcome::failed)
            break;
    }
    std::fclose(f);
    return got;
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
inline std::vector<reading> read_failing(std::string_view bytes, std::size_t fault_at,
                                         std::size_t cap) {
    script s{bytes, fault_at};
    current_script = &s;
    auto in = std::make_unique<input>();
    in->fd = -1;
    in->cap = cap;
    in->read = scripted_read;
    reader rd{in.get()};
    std::vector<reading> got;
    for (std::size_t i = 0; i <= bytes.size(); ++i) {
        got.push_back(read_number(rd));
        if (got.back().kind == outcome::end || got.back().kind == outcome::failed)
            break;
    }
    current_script = nullptr;
    return got;
}

inline std::uint32_t bits_of(float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

inline float float_of(std::uint32_t b) {
    float f;
    std::memcpy(&f, &b, sizeof f);
    return f;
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

inline const char* outcome_name(outcome k) {
    switch (k) {
    case outcome::number:
        return "number";
    case outcome::out_of_range:
        return "out_of_range";
    case outcome::not_a_number:
        return "not_a_number";
    case outcome::end:
        return "end";
    case outcome::failed:
        return "failed";
    }
    return "?";
}

// A reading as expected: the whole text, which shows as its first 40 bytes
// and the longer flag.
struct want {
    outcome kind;
    float value = 0; // number and out_of_range
    std::uint64_t line = 1;
    std::string text;
};

// describe gives one line for a reading, with the value's bits in hex, so
// that sequences of readings compare as strings and print legibly.
inline std::string describe(outcome kind, float value, std::uint64_t line, std::string_view text,
                            bool longer) {
    char head[96];
    if (kind == outcome::number || kind == outcome::out_of_range)
        std::snprintf(head, sizeof head, "%s 0x%08x (%.9g) line %llu", outcome_name(kind),
                      static_cast<unsigned>(bits_of(value)), static_cast<double>(value),
                      static_cast<unsigned long long>(line));
    else if (kind == outcome::failed)
        std::snprintf(head, sizeof head, "failed"); // no line: its text counts for nothing
    else
        std::snprintf(head, sizeof head, "%s line %llu", outcome_name(kind),
                      static_cast<unsigned long long>(line));
    std::string s = head;
    if (kind != outcome::end && kind != outcome::failed)
        s += " \"" + escaped(text) + "\"" + (longer ? " longer" : "");
    return s;
}

inline std::string describe(const reading& r) {
    return describe(r.kind, r.value, r.line, std::string_view(r.text.bytes, r.text.size),
                    r.text.longer);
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

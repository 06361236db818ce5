// SPDX-License-Identifier: MIT
#pragma once

// An independent model of the reader for the differential test and the fuzz
// target: the grammar matched plainly on a whole string, the value from
// strtof (the program runs in the "C" locale: nothing calls setlocale).

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "feed.hpp"

inline bool ref_digit(unsigned char c) {
    return c >= '0' && c <= '9';
}
inline bool ref_space(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// number_prefix returns the length of the longest prefix of s that is a
// number: [+-] digits with at most one point (one digit at least), then an
// exponent [eE][+-]digits only if complete; 0 if there is none.
inline std::size_t number_prefix(std::string_view s) {
    std::size_t i = 0;
    std::size_t n = s.size();
    if (i < n && (s[i] == '+' || s[i] == '-'))
        ++i;
    std::size_t digits = 0;
    while (i < n && ref_digit(static_cast<unsigned char>(s[i]))) {
        ++i;
        ++digits;
    }
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && ref_digit(static_cast<unsigned char>(s[i]))) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < n && (s[j] == '+' || s[j] == '-'))
            ++j;
        if (j < n && ref_digit(static_cast<unsigned char>(s[j]))) {
            while (j < n && ref_digit(static_cast<unsigned char>(s[j])))
                ++j;
            i = j;
        }
    }
    return i;
}

// ref_number converts a number's text with strtof; out_of_range when strtof
// gives an infinity. Sets ok to false if strtof does not take the whole text.
//
// MinGW-w64's strtof rounds some subnormal ties wrong (1.5 × 2^-149 gives
// 2^-126 there). On Windows, then, the standard library's std::from_chars,
// which is correctly rounded, decides every value it finds in range; strtof
// still decides overflow and underflow to zero, which from_chars reports
// alike without a value.
inline want ref_number(const std::string& text, std::uint64_t line, bool& ok) {
    char* stop = nullptr;
    errno = 0;
    float v = std::strtof(text.c_str(), &stop);
    ok = stop == text.c_str() + text.size();
#ifdef _WIN32
    // from_chars takes no leading '+'.
    const char* first = text.c_str() + (text[0] == '+' ? 1 : 0);
    float exact = 0;
    std::from_chars_result r = std::from_chars(first, text.c_str() + text.size(), exact);
    if (r.ec == std::errc())
        v = exact;
#endif
    return want{std::isinf(v) ? seen::out_of_range : seen::number, v, line, text};
}

// reference_readings returns what the reader should give on bytes, through
// the first end. A byte-order mark that begins them is no part of the text.
inline std::vector<want> reference_readings(std::string_view s, bool& ok) {
    std::vector<want> out;
    std::size_t i = s.substr(0, 3) == "\xef\xbb\xbf" ? 3 : 0;
    std::uint64_t line = 1;
    ok = true;
    for (;;) {
        while (i < s.size() && ref_space(static_cast<unsigned char>(s[i]))) {
            line += s[i] == '\n';
            ++i;
        }
        if (i == s.size()) {
            out.push_back(want{seen::end, 0, line, ""});
            return out;
        }
        std::size_t len = number_prefix(s.substr(i));
        if (len > 0) {
            bool whole = true;
            out.push_back(ref_number(std::string(s.substr(i, len)), line, whole));
            ok = ok && whole;
        } else {
            len = 0;
            while (i + len < s.size() && !ref_space(static_cast<unsigned char>(s[i + len])))
                ++len;
            out.push_back(want{seen::not_a_number, 0, line, std::string(s.substr(i, len))});
        }
        i += len;
    }
}

// SPDX-License-Identifier: MIT
#pragma once

// exact decimal texts of binary values, worked out digit by digit, so that
// the halfway cases between floats can be written to any length.

#include <cstdint>
#include <string>

// A value digits × 10^e10, digits a decimal integer without leading zeros.
struct exact {
    std::string digits;
    int e10;
};

// exact_of returns h × 2^k exactly (h > 0).
inline exact exact_of(std::uint64_t h, int k) {
    // Least significant digit first while multiplying.
    std::string d;
    for (; h != 0; h /= 10)
        d += static_cast<char>('0' + h % 10);
    // Multiply by 2^k or 5^-k in steps of at most 2^30 or 5^13, digit by
    // digit with a carry: (10 - 1) × 5^13 plus the carry stays below 2^64.
    std::uint64_t base = k >= 0 ? 2 : 5;
    int step_max = k >= 0 ? 30 : 13;
    for (int left = k >= 0 ? k : -k; left > 0;) {
        int step = left < step_max ? left : step_max;
        left -= step;
        std::uint64_t factor = 1;
        for (int i = 0; i < step; ++i)
            factor *= base;
        std::uint64_t carry = 0;
        for (char& c : d) {
            std::uint64_t v = static_cast<std::uint64_t>(c - '0') * factor + carry;
            c = static_cast<char>('0' + v % 10);
            carry = v / 10;
        }
        for (; carry != 0; carry /= 10)
            d += static_cast<char>('0' + carry % 10);
    }
    exact x{std::string(d.rbegin(), d.rend()), k >= 0 ? 0 : k};
    // Trailing zeros carry no information; fold them into the exponent.
    while (x.digits.size() > 1 && x.digits.back() == '0') {
        x.digits.pop_back();
        ++x.e10;
    }
    return x;
}

// midpoint_of returns the value halfway between the positive finite float of
// bits b and the next float up.
inline exact midpoint_of(std::uint32_t b) {
    std::uint32_t e = b >> 23;
    std::uint64_t m = b & 0x7fffff;
    int x = -149;
    if (e != 0) {
        m |= 0x800000;
        x = static_cast<int>(e) - 150;
    }
    return exact_of(2 * m + 1, x - 1);
}

// scientific writes digits × 10^e10 as "d.ddd...e<exp>".
inline std::string scientific(const std::string& digits, int e10) {
    std::string s = digits.substr(0, 1);
    if (digits.size() > 1) {
        s += '.';
        s.append(digits, 1);
    }
    s += 'e';
    s += std::to_string(e10 + static_cast<int>(digits.size()) - 1);
    return s;
}

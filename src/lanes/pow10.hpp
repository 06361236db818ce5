// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace ctof {

// The one source of the powers of ten and five that the reader, the lanes
// and the exact comparison use: each of them takes its table from
// pow_table, in the type its own arithmetic needs, and none spells out its
// own list. Here, at the bottom of the reader's layers, so that the lanes
// and the text above them reach it alike.

// pow5_of returns 5^k in 64 bits, k products by five: exact up to k = 27,
// since 5^27 < 2^64 < 5^28.
constexpr std::uint64_t pow5_of(int k) noexcept {
    std::uint64_t p = 1;
    for (int i = 0; i < k; ++i)
        p *= 5;
    return p;
}

// pow10_of<T> returns 10^k = 5^k × 2^k in T. An integer takes 5^k shifted
// by k; a float or double takes 5^k, exact while below 2^24 or 2^53 (the
// significand), scaled by 2^k, a power of two and so exact short of
// overflow. pow_table checks those bounds for the largest entry it gives,
// and with it for the smaller ones.
template <class T>
constexpr T pow10_of(int k) noexcept {
    if constexpr (std::is_integral_v<T>)
        return static_cast<T>(pow5_of(k) << k);
    else {
        auto v = static_cast<T>(pow5_of(k));
        for (int i = 0; i < k; ++i)
            v *= 2;
        return v;
    }
}

// pow_exact tells whether pow10_of<T>(k) (or 5^k, when five) is exact: the
// integer fits T, or the float's 5^k is below 2 to its significand's width.
template <class T, bool five = false>
constexpr bool pow_exact(int k) noexcept {
    if (k < 0 || k > 27)
        return false;
    std::uint64_t p5 = pow5_of(k);
    if constexpr (std::is_integral_v<T>) {
        constexpr auto limit = static_cast<std::uint64_t>(std::numeric_limits<T>::max());
        if constexpr (five)
            return p5 <= limit;
        // 10^k <= limit, asked without overflowing: 5^k <= limit >> k.
        return k < 64 && p5 <= limit >> k;
    } else {
        constexpr int digits = std::numeric_limits<T>::digits;
        return digits >= 64 || p5 < (std::uint64_t{1} << digits);
    }
}

// pow_list is a table of n entries laid out as the array T[n] and indexed
// as it is, by any integer type, so that a signed exponent needs no cast.
template <class T, std::size_t n>
struct pow_list {
    T v[n];
    template <class I>
    constexpr const T& operator[](I k) const noexcept {
        return v[k];
    }
};

// pow_table<T, n>() is 10^0 to 10^(n-1) in T, and pow_table<T, n, true>()
// is 5^0 to 5^(n-1); each entry exact, or it does not compile: the largest
// is checked, and the smaller ones are exact if it is.
template <class T, std::size_t n, bool five = false>
constexpr pow_list<T, n> pow_table() noexcept {
    static_assert(n > 0 && pow_exact<T, five>(static_cast<int>(n) - 1),
                  "a power in this table would not be exact");
    pow_list<T, n> t{};
    for (std::size_t k = 0; k < n; ++k) {
        auto e = static_cast<int>(k);
        t.v[k] = five ? static_cast<T>(pow5_of(e)) : pow10_of<T>(e);
    }
    return t;
}

// The largest exact entries, against the compiler's own literals, which
// are correctly rounded: equal only if the generator is exact there.
static_assert(pow_table<std::uint64_t, 20>()[19] == 10000000000000000000u);
static_assert(pow_table<double, 23>()[22] == 1e22);
static_assert(pow_table<float, 11>()[10] == 1e10f);
static_assert(pow_table<std::uint32_t, 14, true>()[13] == 1220703125);
// And the first inexact ones are refused.
static_assert(!pow_exact<std::uint64_t>(20) && !pow_exact<double>(23) && !pow_exact<float>(11) &&
              !pow_exact<std::uint32_t, true>(14));

} // namespace ctof

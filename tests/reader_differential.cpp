// SPDX-License-Identifier: MIT
// The reader against an independent model (a plain grammar matcher and
// strtof in the "C" locale) on 10^7 random and adversarial strings: random
// digit strings with points and exponents, complete or not; numbers next to
// the midpoints between floats, written with 9 to 120 digits and nudged in
// the last one; the overflow threshold and the subnormal range; short
// everyday numbers; and garbage bytes. The strings go in batches through a
// temporary file into an input whose cap varies, so that refills fall
// everywhere; every reading must match the model: kind, value bits, line and
// text, which also shows where the stream resumed.
// Runs in about 35 s on 2 cores (60 s of processor time).

#include <atomic>
#include <clocale>
#include <cstdlib>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "exact_decimal.hpp"
#include "feed.hpp"
#include "reference.hpp"

namespace {

#ifdef _WIN32
// Under wine the MinGW-w64 strtof takes some 20 times as long on long digit
// strings and every read of the small caps goes through the emulator: 10^6
// strings took 17 minutes of processor time there, so a fiftieth of the
// strings (about 25 s on 2 cores).
constexpr std::size_t total_strings = 200000;
constexpr std::size_t emulated_share = 1; // the strings above are wine's share
#else
constexpr std::size_t total_strings = 10000000;
// Under qemu (ctest sets CTOF_EMULATED there) every string costs some twenty
// times as much: the whole took 10.5 and 11.5 minutes on 2 cores under
// qemu-aarch64 and qemu-s390x, more than all their other tests. There the
// first tenth of the batches runs, the same strings as natively.
constexpr std::size_t emulated_share = 10;
#endif
constexpr std::size_t batch_strings = 20000;
constexpr std::size_t batch_caps[] = {sizeof(input::buf), sizeof(input::buf), 4093, 509, 61, 7};

using rng = std::mt19937_64;

std::size_t below(rng& r, std::size_t n) {
    return static_cast<std::size_t>(r() % n);
}
char digit(rng& r) {
    return static_cast<char>('0' + below(r, 10));
}

void add_sign(rng& r, std::string& s) {
    std::size_t k = below(r, 6);
    if (k < 2)
        s += '-';
    else if (k == 2)
        s += '+';
}

// A complete, incomplete or absent exponent.
void add_exponent(rng& r, std::string& s, int scale) {
    std::size_t k = below(r, 10);
    if (k < 4)
        return;
    s += below(r, 2) != 0 ? 'e' : 'E';
    if (k == 4)
        return; // marker alone
    if (k >= 6)
        add_sign(r, s);
    if (k == 5) {
        s += below(r, 2) != 0 ? '+' : '-'; // marker and sign alone
        return;
    }
    s += std::to_string(below(r, static_cast<std::size_t>(scale)));
}

std::string random_digits(rng& r) {
    std::string s;
    add_sign(r, s);
    std::size_t n = 1 + below(r, 60);
    std::size_t point = below(r, 3) == 0 ? n + 1 : below(r, n + 1);
    bool zeros = below(r, 4) == 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (i == point)
            s += '.';
        s += zeros && i < n / 2 ? '0' : digit(r);
    }
    if (point == n)
        s += '.';
    add_exponent(r, s, 70);
    return s;
}

// A number next to the midpoint above the float of bits b: its first k
// significant digits, the last one nudged, in scientific or plain notation.
std::string near_midpoint(rng& r, std::uint32_t b) {
    exact m = midpoint_of(b);
    std::size_t k = 9 + below(r, 112);
    std::string d = m.digits;
    int e10 = m.e10;
    if (k < d.size()) {
        e10 += static_cast<int>(d.size() - k);
        d.resize(k);
    } else {
        e10 -= static_cast<int>(k - d.size());
        d.resize(k, '0');
    }
    std::size_t nudge = below(r, 3);
    if (nudge == 1 && d.back() < '9')
        ++d.back();
    else if (nudge == 2 && d.back() > '0')
        --d.back();
    std::string s;
    add_sign(r, s);
    int lead = e10 + static_cast<int>(d.size()); // digits before the point
    if (below(r, 2) == 0 || lead > 60 || lead < -60) {
        s += scientific(d, e10);
    } else if (lead <= 0) {
        s += "0.";
        s.append(static_cast<std::size_t>(-lead), '0');
        s += d;
    } else if (static_cast<std::size_t>(lead) >= d.size()) {
        s += d;
        s.append(static_cast<std::size_t>(lead) - d.size(), '0');
    } else {
        s.append(d, 0, static_cast<std::size_t>(lead));
        s += '.';
        s.append(d, static_cast<std::size_t>(lead));
    }
    return s;
}

std::string near_overflow(rng& r) {
    if (below(r, 2) == 0)
        return near_midpoint(r, 0x7f7fffff - static_cast<std::uint32_t>(below(r, 3)));
    std::string s;
    add_sign(r, s);
    s += "3.40282";
    for (std::size_t n = below(r, 30); n > 0; --n)
        s += digit(r);
    s += "e38";
    return s;
}

std::string garbage(rng& r) {
    static const char alphabet[] = "0123456789..++--eeEE x\t\n\r\0\x80\xff"
                                   "iInNaAfF,";
    std::string s;
    for (std::size_t n = 1 + below(r, 12); n > 0; --n)
        s += alphabet[below(r, sizeof alphabet - 1)];
    return s;
}

std::string everyday(rng& r) {
    std::string s = below(r, 2) != 0 ? "-" : "";
    s += std::to_string(below(r, 1000));
    std::size_t decimals = below(r, 4);
    if (decimals > 0)
        s += '.';
    for (; decimals > 0; --decimals)
        s += digit(r);
    return s;
}

std::string adversarial(rng& r) {
    switch (below(r, 10)) {
    case 0:
    case 1:
    case 2:
        return random_digits(r);
    case 3:
    case 4:
        return near_midpoint(r, static_cast<std::uint32_t>(below(r, 0x7f7fffff)));
    case 5:
        return near_overflow(r);
    case 6:
        return near_midpoint(r, static_cast<std::uint32_t>(below(r, 0x01000000)));
    case 7:
        return garbage(r);
    default:
        return everyday(r);
    }
}

std::mutex report_mutex;
std::vector<std::string> reports;

// run_batch reads one batch and returns the readings that differ.
std::size_t run_batch(std::size_t index) {
    rng r(0x5eed0000u + index);
    std::string stream;
    for (std::size_t i = 0; i < batch_strings; ++i) {
        stream += adversarial(r);
        stream += below(r, 4) == 0 ? '\n' : ' ';
    }
    bool ok = true;
    std::vector<want> wants = reference_readings(stream, ok);
    std::size_t cap = batch_caps[index % std::size(batch_caps)];
    std::vector<got> got = read_all(stream, cap);
    std::size_t bad = ok ? 0 : 1;
    for (std::size_t i = 0; i < wants.size() || i < got.size(); ++i) {
        std::string g = i < got.size() ? describe(got[i]) : "(none)";
        std::string w = i < wants.size() ? describe(wants[i]) : "(none)";
        if (g == w)
            continue;
        ++bad;
        std::lock_guard<std::mutex> lock(report_mutex);
        if (reports.size() < 10)
            reports.push_back(cat("batch ", std::to_string(index), " cap ", std::to_string(cap),
                                  " reading ", std::to_string(i), "\n got ", g, "\nwant ", w));
        break; // later readings follow from this one
    }
    return bad;
}

TEST(reader_differential, matches_strtof_and_the_grammar) {
    ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
    std::size_t batches = total_strings / batch_strings;
    if (std::getenv("CTOF_EMULATED") != nullptr)
        batches /= emulated_share;
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> bad{0};
    auto work = [&] {
        for (std::size_t i; (i = next++) < batches;)
            bad += run_batch(i);
    };
    // Threads under qemu-m68k abort in glibc's futex calls ("The futex
    // facility returned an unexpected error code"): there the calling thread
    // reads every batch.
#ifdef __m68k__
    bool one_thread = std::getenv("CTOF_EMULATED") != nullptr;
#else
    bool one_thread = false;
#endif
    unsigned threads = one_thread ? 0 : std::thread::hardware_concurrency();
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back(work);
    if (threads == 0)
        work();
    for (std::thread& t : pool)
        t.join();
    for (const std::string& s : reports)
        ADD_FAILURE() << s;
    EXPECT_EQ(bad.load(), 0u);
}

} // namespace

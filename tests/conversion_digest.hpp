// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

// The digest of a conversion over all 2^32 inputs: the sum, mod 2^64, of
// digest_mix(input bits << 32 | result bits) over every input. A sum does not
// depend on the order of the inputs, so threads add their parts.

// digest_mix is a bijective 64-bit finaliser (xor-shifts and multiplications
// by odd constants), so that a changed result moves the sum unpredictably.
constexpr std::uint64_t digest_mix(std::uint64_t x) noexcept {
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9;
    x ^= x >> 27;
    x *= 0x94d049bb133111eb;
    x ^= x >> 31;
    return x;
}

constexpr std::uint64_t digest_term(std::uint32_t input, std::uint32_t result) noexcept {
    return digest_mix(std::uint64_t{input} << 32 | result);
}

// The digest of the x87 extended-precision computation over all inputs, NaN
// bit patterns included. conversion_x87_sweep prints it as "x87 digest" and
// checks it against this value; to regenerate, run that test on x86-64
// Linux with GCC or Clang (where long double is the x87 format) and copy the
// printed value here.
constexpr std::uint64_t x87_digest = 0xa2a5275910b0c0af;

// Where the whole sweep does not fit a target's time (a port that is not one
// of Debian's release architectures, under an emulator), the digest sweep
// takes the fixed sample of sweep.hpp (an eighth of the inputs, every sign
// and exponent), whose x87 digest is below. Every whole sweep checks its own
// sample's digest against it too (it prints it as "sample digest"), so the
// two stay the same inputs' digests.
constexpr std::uint64_t x87_sample_digest = 0x6375be0bdfd7bea8;

// SPDX-License-Identifier: MIT
// A search program, not a test: it lists inputs for which the same three
// steps carried out in double arithmetic, or in IEEE quadruple arithmetic,
// give other float bits than the x87 extended format, the formats that
// long double is on other platforms. Some of what it prints is kept in
// conversion_cases.cpp. Needs GCC or Clang on x86-64 Linux (x87 long double
// and __float128), where the build makes it beside the tests:
//   build/dev/tests/find_arithmetic_differences

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include <ctof/detail/float_fields.hpp>

#include "sweep.hpp"
#include "x87_rule.hpp"

static_assert(LDBL_MANT_DIG == 64, "needs the x87 extended format");

namespace {

float in_double(float c) {
    return static_cast<float>((static_cast<double>(c) * 9.0) / 5.0 + 32.0);
}
float in_quad(float c) {
    return static_cast<float>((static_cast<__float128>(c) * 9) / 5 + 32);
}

struct found {
    std::uint64_t doubles = 0, quads = 0;
    std::vector<std::uint32_t> d, q; // the inputs of smallest magnitude, a few
};

void keep(std::vector<std::uint32_t>& v, std::uint32_t in) {
    auto mag = [](std::uint32_t x) { return x & ~ctof::detail::float_sign_bit; };
    keep_lowest(v, in, 6, [&](std::uint32_t a, std::uint32_t b) { return mag(a) < mag(b); });
}

} // namespace

int main() {
    found all = sweep_bits<found>(
        [](found& f, std::uint32_t in) {
            float c = std::bit_cast<float>(in);
            if (!std::isfinite(c))
                return;
            auto want = std::bit_cast<std::uint32_t>(x87_fahrenheit(c));
            if (std::bit_cast<std::uint32_t>(in_double(c)) != want) {
                ++f.doubles;
                keep(f.d, in);
            }
            if (std::bit_cast<std::uint32_t>(in_quad(c)) != want) {
                ++f.quads;
                keep(f.q, in);
            }
        },
        [](found& into, const found& part) {
            into.doubles += part.doubles;
            into.quads += part.quads;
            for (auto x : part.d)
                keep(into.d, x);
            for (auto x : part.q)
                keep(into.q, x);
        });
    auto show = [](const char* name, std::uint64_t count, const std::vector<std::uint32_t>& v) {
        std::printf("%s differs for %llu inputs; the smallest:\n", name,
                    static_cast<unsigned long long>(count));
        for (auto in : v) {
            float c = std::bit_cast<float>(in);
            std::printf("  0x%08x %.9g -> x87 0x%08x double 0x%08x quad 0x%08x\n", in, c,
                        std::bit_cast<std::uint32_t>(x87_fahrenheit(c)),
                        std::bit_cast<std::uint32_t>(in_double(c)),
                        std::bit_cast<std::uint32_t>(in_quad(c)));
        }
    };
    show("double", all.doubles, all.d);
    show("quad", all.quads, all.q);
}

// SPDX-License-Identifier: MIT
// The dialogue built the straightforward way, with stdio: scanf "%f" to
// read, printf "%f" to write, a flush after every text, and the conversion
// as one long double expression (the x87 format on x86-64, so its results
// are ctof's). It stops at the end of its input so that it can be timed.
// The throughput script checks that it writes the same bytes as ctof and
// times the two side by side.

#include <cstdio>

#include "x87_rule.hpp"

int main() {
    float ctemp;
    float ftemp;
    for (;;) {
        std::printf("\nType temperature in degrees centrigrade:");
        std::fflush(stdout);
        if (std::scanf("%f", &ctemp) != 1)
            break;
        ftemp = x87_fahrenheit(ctemp);
        std::printf("The temperature in degrees fahrenheit is %f", static_cast<double>(ftemp));
        std::fflush(stdout);
    }
    return 0;
}

// The dialogue built the straightforward way, with stdio: scanf "%f" to
// read, printf "%f" to write, a flush after every text, and the conversion
// as one long double expression (the x87 format on x86-64, so its results
// are ctof's). It stops at the end of its input so that it can be timed.
// The throughput script checks that it writes the same bytes as ctof and
// times the two side by side.

#include <cstdio>

int main() {
    float ctemp;
    float ftemp;
    for (;;) {
        std::printf("\nType temperature in degrees centrigrade:");
        std::fflush(stdout);
        if (std::scanf("%f", &ctemp) != 1)
            break;
        ftemp = static_cast<float>(ctemp * 9.0L / 5.0L + 32.0L);
        std::printf("The temperature in degrees fahrenheit is %f", static_cast<double>(ftemp));
        std::fflush(stdout);
    }
    return 0;
}

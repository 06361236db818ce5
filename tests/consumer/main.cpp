// SPDX-License-Identifier: MIT
// Prints the Fahrenheit value of 37 degrees Celsius: 98.599998. It converts
// a small table with the batch call, and checks each value against the
// scalar call (status 1 if one differs).
#include <ctof/fahrenheit.hpp>

#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>

int main() {
    const std::array<float, 6> celsius = {37.0f, -40.0f, 0.0f, 100.0f, 36.6f, -273.15f};
    std::array<float, 6> fahrenheit{};
    ctof::to_fahrenheit(celsius, fahrenheit);
    for (std::size_t i = 0; i < celsius.size(); ++i) {
        if (std::bit_cast<std::uint32_t>(fahrenheit[i]) !=
            std::bit_cast<std::uint32_t>(ctof::to_fahrenheit(celsius[i]))) {
            std::fprintf(stderr, "the batch call differs from the scalar call at %f\n",
                         static_cast<double>(celsius[i]));
            return 1;
        }
    }
    std::printf("%f\n", static_cast<double>(fahrenheit[0]));
    return 0;
}

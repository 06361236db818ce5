// SPDX-License-Identifier: MIT
// Prints the Fahrenheit value of 37 degrees Celsius: 98.599998.
#include <ctof/fahrenheit.hpp>

#include <cstdio>

int main() {
    std::printf("%f\n", static_cast<double>(ctof::to_fahrenheit(37.0f)));
    return 0;
}

// SPDX-License-Identifier: MIT
// Prints the version of the ctof library it is compiled against, as
// major.minor.patch: <ctof/fahrenheit.hpp> alone brings the macros.
#include <ctof/fahrenheit.hpp>

#include <cstdio>

int main() {
    std::printf("%d.%d.%d\n", CTOF_VERSION_MAJOR, CTOF_VERSION_MINOR, CTOF_VERSION_PATCH);
    return 0;
}

// SPDX-License-Identifier: MIT
// Any bytes through an input into the reader, against the independent
// model of the tests (a plain grammar matcher and strtof in the "C" locale):
// every reading must match it in kind, value bits (out_of_range exactly when
// strtof gives an infinity), line and text, which also shows that the stream
// resumed where the grammar says. The first byte picks the input's cap, so
// that refills fall at every position; the rest goes through a temporary
// file. The same bytes are then read with a read that fails after some of
// them (the place picked from the first byte too): the readings before the
// failure must be the first readings of the whole, and the last must be the
// failure, so that no cut-off text is ever taken for a number or a word.

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "feed.hpp"
#include "reference.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    constexpr std::size_t caps[] = {1, 2, 3, 4, 5, 7, 11, 16, 64, sizeof(input::buf)};
    std::size_t cap = caps[data[0] % std::size(caps)];
    std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    bool whole = true;
    std::vector<want> wants = reference_readings(bytes, whole);
    if (!whole) {
        std::fprintf(stderr, "strtof and the grammar matcher disagree on a prefix\n");
        std::abort();
    }
    std::vector<got> all = read_all(bytes, cap);
    for (std::size_t i = 0; i < wants.size() || i < all.size(); ++i) {
        std::string g = i < all.size() ? describe(all[i]) : "(none)";
        std::string w = i < wants.size() ? describe(wants[i]) : "(none)";
        if (g != w) {
            std::fprintf(stderr, "cap %zu reading %zu\n got %s\nwant %s\n", cap, i, g.c_str(),
                         w.c_str());
            std::abort();
        }
    }
    std::size_t fault_at = (std::size_t{data[0]} * 7919 + size) % (bytes.size() + 1);
    std::vector<got> cut = read_failing(bytes, fault_at, cap);
    if (cut.empty() || cut.back().kind != seen::failed) {
        std::fprintf(stderr, "cap %zu failing after %zu bytes: no failure\n", cap, fault_at);
        std::abort();
    }
    for (std::size_t i = 0; i + 1 < cut.size(); ++i) {
        std::string g = describe(cut[i]);
        std::string w = i < wants.size() ? describe(wants[i]) : "(none)";
        if (g != w) {
            std::fprintf(stderr, "cap %zu failing after %zu bytes, reading %zu\n got %s\nwant %s\n",
                         cap, fault_at, i, g.c_str(), w.c_str());
            std::abort();
        }
    }
    return 0;
}

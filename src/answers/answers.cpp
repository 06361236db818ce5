// SPDX-License-Identifier: MIT
#include "answers/answers.hpp"

#include <cmath>
#include <cstring>

#include "answers/answer_lanes.hpp"
#include "answers/format_fixed6.hpp"
#include "text/reader.hpp"

namespace ctof {

namespace {

// A block's answers one result text more, the one written ahead of an
// answer that does not follow. The room for a block's answers is reserved
// once, so that each answer is written without a check of its own.
static_assert(block_max * answer_max + result.size() <= sizeof output::buf);

// write_result writes the result text at p and returns its end. Copied as
// 32 bytes and the last 16, which compilers write with 16-byte stores where
// they may write the 41 bytes whole byte by byte (GCC's rep movsb).
char* write_result(char* p) noexcept {
    static_assert(result.size() >= 32);
    std::memcpy(p, result.data(), 32);
    std::memcpy(p + result.size() - 16, result.data() + result.size() - 16, 16);
    return p + result.size();
}

} // namespace

int write_answers(output& out, const float* f, int n) noexcept {
    // Each answer's result text stands written ahead of p.
    char* p = room(out, static_cast<std::size_t>(n) * answer_max + result.size());
    if (p == nullptr)
        return -1;
    p = write_result(p);
    const float* first = f;
    const float* last = f + n;
    for (;; ++f) {
        f = put_common(p, f, last);
        if (f == last)
            break;
        // The range rule: a Celsius value beyond the floats, or one whose
        // Fahrenheit value is, has no result to show. The values that
        // the lanes take are finite, so only the others are tested.
        if (std::isinf(*f)) [[unlikely]]
            break;
        p = format_fixed6(p, *f);
        std::memcpy(p, between.data(), between.size());
        p += between.size();
    }
    commit(out, p - result.size());
    return static_cast<int>(f - first);
}

} // namespace ctof

// SPDX-License-Identifier: MIT
#include "answers/answers.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "answers/format_fixed6.hpp"
#include "text/reader.hpp"

namespace ctof {

namespace {

// The result text and the next prompt: answer_max bytes at most, and a
// block's answers one result text more, the one written ahead of an answer
// that does not follow (see between). The room for a block's answers is
// reserved once, so that each answer is written without a check of its own.
constexpr std::size_t answer_max = result.size() + fixed6_max + prompt.size();
static_assert(block_max * answer_max + result.size() <= sizeof output::buf);

// Between two results stand the prompt and the next result text, copied as
// one piece: a block's answers are written as its first result text, then
// each result followed by between, and the last result text, written ahead,
// is dropped.
constexpr auto between = [] {
    std::array<char, prompt.size() + result.size()> text{};
    std::copy(prompt.begin(), prompt.end(), text.begin());
    std::copy(result.begin(), result.end(), text.begin() + prompt.size());
    return text;
}();

// write_result writes the result text at p and returns its end. Copied as
// 32 bytes and the last 16, which compilers write with 16-byte stores where
// they may write the 41 bytes whole byte by byte (GCC's rep movsb).
char* write_result(char* p) noexcept {
    static_assert(result.size() >= 32);
    std::memcpy(p, result.data(), 32);
    std::memcpy(p + result.size() - 16, result.data() + result.size() - 16, 16);
    return p + result.size();
}

// write_common writes the answers to the Fahrenheit values from f on that
// format_common takes, each result followed by between, at p; it stops at
// last or at the first value that format_common does not take, and returns
// where it stopped, p moved past what it wrote. A loop of its own, without
// the calls that the other values need, keeps between in registers.
const float* write_common(char*& p, const float* f, const float* last) noexcept {
    for (; f != last; ++f) {
        char* end = format_common(p, *f);
        if (end == nullptr)
            break;
        std::memcpy(end, between.data(), between.size());
        p = end + between.size();
    }
    return f;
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
        f = write_common(p, f, last);
        if (f == last)
            break;
        // The range rule: a Celsius value beyond the floats, or one whose
        // Fahrenheit value is, has no result to show. The values that
        // format_common takes are finite, so only the others are tested.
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

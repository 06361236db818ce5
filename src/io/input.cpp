// SPDX-License-Identifier: MIT
#include "io/input.hpp"

#include <cerrno>
#include <cstring>

namespace ctof {

supply more(input& in) noexcept {
    if (in.err != 0)
        return supply::failed;
    if (in.eof)
        return supply::end;
    if (in.before_wait != nullptr && !in.before_wait(in.hook_context))
        return supply::stopped;
    std::size_t held = in.end - in.pos;
    if (in.pos != 0) {
        // A cursor leaves at most two bytes unconsumed (an exponent marker
        // and its sign that may yet begin an exponent).
        std::memmove(in.buf, in.buf + in.pos, held);
        in.pos = 0;
        in.end = held;
    }
    std::size_t room = sizeof in.buf - held;
    long n = in.read(in.fd, in.buf + held, in.cap < room ? in.cap : room);
    if (n < 0) {
        in.err = errno != 0 ? errno : EIO;
        return supply::failed;
    }
    if (n == 0) {
        in.eof = true;
        return supply::end;
    }
    in.end = held + static_cast<std::size_t>(n);
    return supply::bytes;
}

} // namespace ctof

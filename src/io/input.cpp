// SPDX-License-Identifier: MIT
#include "io/input.hpp"

#include <cerrno>
#include <cstring>

namespace ctof {

namespace {

// read_more asks the hook, then makes one read after the bytes held that are
// not consumed, moved to the front; it answers as more does.
supply read_more(input& in) noexcept {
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

constexpr unsigned char byte_order_mark[] = {0xef, 0xbb, 0xbf};

// skip_mark looks at the input's first bytes, just read, for a byte-order
// mark. It reads on while every byte held begins the mark, which a pipe or a
// terminal may give a byte a read; nothing reaches the reader before that is
// decided, so the mark's bytes are never part of a text it has begun. A
// whole mark is dropped. Bytes that differ from it stay, and so does a part
// of it that the end of input or a failed read cuts off: they are no text,
// and the reader tells them as the word they begin, as it would without
// this.
supply skip_mark(input& in) noexcept {
    in.begun = true;
    std::size_t same = 0; // bytes held from pos that are the mark's
    for (;;) {
        std::size_t held = in.end - in.pos;
        while (same < held && same < sizeof byte_order_mark &&
               in.buf[in.pos + same] == byte_order_mark[same])
            ++same;
        if (same < held || same == sizeof byte_order_mark)
            break;
        // The bytes held are handed on when no more come; the end or the
        // failure is told at the next call, as it stays.
        if (read_more(in) != supply::bytes)
            return supply::bytes;
    }
    if (same < sizeof byte_order_mark)
        return supply::bytes;
    in.pos += sizeof byte_order_mark;
    return in.pos < in.end ? supply::bytes : read_more(in);
}

} // namespace

supply more(input& in) noexcept {
    supply s = read_more(in);
    if (s == supply::bytes && !in.begun) [[unlikely]]
        return skip_mark(in);
    return s;
}

} // namespace ctof

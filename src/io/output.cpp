// SPDX-License-Identifier: MIT
#include "io/output.hpp"

#include <cerrno>
#include <cstring>

#include "io/platform.hpp"

namespace ctof {

bool drain(output& out) noexcept {
    if (out.err != 0)
        return false;
    if (out.size == 0)
        return true;
    std::size_t done = write_all(out.write, out.fd, out.buf, out.size);
    if (done == out.size) {
        out.size = 0;
        return true;
    }
    if (errno == EINTR) {
        // An interrupt came while the write waited: no failure, and what
        // is left is kept, to be written out before the program ends.
        std::memmove(out.buf, out.buf + done, out.size - done);
        out.size -= done;
        return false;
    }
    out.err = errno != 0 ? errno : EIO;
    return false;
}

char* make_room(output& out, std::size_t n) noexcept {
    if (out.err != 0)
        return nullptr;
    if (sizeof out.buf - out.size < n && !drain(out))
        return nullptr;
    return out.buf + out.size;
}

bool put_all(output& out, std::string_view text) noexcept {
    while (!text.empty()) {
        std::size_t n = text.size() < sizeof out.buf ? text.size() : sizeof out.buf;
        char* p = room(out, n);
        if (p == nullptr)
            return false;
        std::memcpy(p, text.data(), n);
        commit(out, p + n);
        text.remove_prefix(n);
    }
    return out.err == 0;
}

} // namespace ctof

// SPDX-License-Identifier: MIT
#include "io/output.hpp"

#include <cerrno>
#include <cstring>

#include "io/platform.hpp"

namespace ctof {

namespace {

// The bytes held from start that make the next piece of at most piece bytes.
std::size_t piece_from(const output& out, std::size_t start, std::size_t piece, char first) {
    std::size_t left = out.size - start;
    if (left <= piece)
        return left;
    for (std::size_t n = piece; n > 0; --n)
        if (out.buf[start + n] == first)
            return n;
    return piece;
}

// write_held writes out what is held in pieces of at most piece bytes (see
// drain_texts), keeping what is not written when a write fails.
bool write_held(output& out, std::size_t piece, char first) noexcept {
    if (out.err != 0)
        return false;
    std::size_t done = 0;
    while (done < out.size) {
        std::size_t n = piece_from(out, done, piece, first);
        std::size_t put = write_all(out.write, out.fd, out.buf + done, n);
        done += put;
        if (put < n)
            break;
    }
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

} // namespace

bool drain(output& out) noexcept {
    return write_held(out, sizeof out.buf, '\0');
}

bool drain_texts(output& out, std::size_t piece, char first) noexcept {
    return write_held(out, piece, first);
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

// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#include "io/platform.hpp"

namespace ctof {

// A buffer in front of an output descriptor. Text is gathered here and
// written out when the buffer fills, before every wait for input (see
// input.hpp) and at the end. The first failed write is kept in err and every
// later call fails at once, so a failure is reported once.
struct output {
    int fd;
    int err = 0;          // errno of the first failed write, 0 while none failed
    std::size_t size = 0; // bytes held in buf
    write_fn write = io_write_some;
    // 128 KiB: some 1400 answers a write, so that the writes' own cost is
    // small beside theirs, and few enough bytes to stay in the processor's
    // second-level cache as the answers are stored into it.
    char buf[1 << 17]{};
};

// room returns a place for at least n bytes (n <= sizeof buf), writing out
// what is held if there is not enough; nullptr if that write failed or was
// cut short by an interrupt (see drain). The caller fills some of it and
// hands the end of what it wrote to commit. The room there is is found
// inline; make_room writes out to make more.
char* make_room(output& out, std::size_t n) noexcept;
inline char* room(output& out, std::size_t n) noexcept {
    if (out.err == 0 && sizeof out.buf - out.size >= n)
        return out.buf + out.size;
    return make_room(out, n);
}
inline void commit(output& out, const char* end) noexcept {
    out.size = static_cast<std::size_t>(end - out.buf);
}

// put appends text; false if a write failed or was cut short by an
// interrupt (see drain). Text that fits is copied here, inline; the rest
// goes through put_all.
bool put_all(output& out, std::string_view text) noexcept;
inline bool put(output& out, std::string_view text) noexcept {
    if (text.size() > sizeof out.buf - out.size)
        return put_all(out, text);
    std::memcpy(out.buf + out.size, text.data(), text.size());
    out.size += text.size();
    return out.err == 0;
}

// drain writes out everything held; false if a write failed, or if an
// interrupt came while a write waited (err stays 0 and what was not written
// stays held).
bool drain(output& out) noexcept;

// drain_texts writes out everything held, as drain does, in pieces of at
// most piece bytes, each cut just before a byte equal to first (or at the
// end of what is held): where the texts held each begin with first, every
// piece ends on a whole text. A piece with no such byte after its start is
// cut at piece bytes.
bool drain_texts(output& out, std::size_t piece, char first) noexcept;

} // namespace ctof

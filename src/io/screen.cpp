// SPDX-License-Identifier: MIT
#include "io/screen.hpp"

#include "io/platform.hpp"

namespace ctof {

namespace {
char before_cursor = '\n';
} // namespace

long read_typed(int fd, void* buf, std::size_t size) noexcept {
    long n = io_read(fd, buf, size);
    if (n > 0)
        before_cursor = static_cast<const char*>(buf)[n - 1];
    return n;
}

long write_shown(int fd, const void* buf, std::size_t size) noexcept {
    long n = io_write_some(fd, buf, size);
    if (n > 0)
        before_cursor = static_cast<const char*>(buf)[n - 1];
    return n;
}

void message_shown() noexcept {
    before_cursor = '\n';
}

bool inside_a_line(const output& out) noexcept {
    // Asked once, at the first message: the descriptors do not change. A
    // plain flag, not a guarded static: the program has one thread, and
    // calls nothing of the C++ runtime library.
    static int one_screen = -1;
    if (one_screen < 0)
        one_screen =
            io_same_terminal(stdin_fd, stdout_fd) && io_same_terminal(stdout_fd, stderr_fd) ? 1 : 0;
    if (one_screen == 0)
        return false;
    char last = out.size > 0 && out.err == 0 ? out.buf[out.size - 1] : before_cursor;
    return last != '\n';
}

} // namespace ctof

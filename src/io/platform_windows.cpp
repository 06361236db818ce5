#include "io/platform.hpp"

#include <cerrno>
#include <climits>

#include <io.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace ctof {

// The standard descriptors of a console program start in text mode: _write
// turns each line feed into a carriage return and a line feed, and _read
// turns each carriage return and line feed back into a line feed.
//
// There is no waiting for readiness here: the standard handles a console
// program gets (consoles, files, anonymous pipes) are blocking, and _read and
// _write never answer EAGAIN on them. (Only a named pipe that another
// program has put in PIPE_NOWAIT mode could answer "not ready"; that is not
// handled, and would be told as a failed read or write.)

namespace {
// _read and _write take an unsigned int count.
constexpr std::size_t chunk_max = INT_MAX;
} // namespace

long io_read(int fd, void* buf, std::size_t size) noexcept {
    unsigned n = static_cast<unsigned>(size < chunk_max ? size : chunk_max);
    for (;;) {
        int got = ::_read(fd, buf, n);
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

long io_write_some(int fd, const void* buf, std::size_t size) noexcept {
    unsigned n = static_cast<unsigned>(size < chunk_max ? size : chunk_max);
    for (;;) {
        // In text mode _write reports the bytes taken from buf, not the
        // bytes written with the added carriage returns.
        int put = ::_write(fd, buf, n);
        if (put >= 0 || errno != EINTR)
            return put;
    }
}

bool io_is_terminal(int fd) noexcept {
    return ::_isatty(fd) != 0;
}

namespace {
// _isatty answers true for every character device, the null device too;
// only a console handle has a console mode.
bool is_console(int fd) noexcept {
    auto h = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    DWORD mode = 0;
    return h != INVALID_HANDLE_VALUE && ::GetConsoleMode(h, &mode) != 0;
}
} // namespace

bool io_same_terminal(int a, int b) noexcept {
    return is_console(a) && is_console(b);
}

} // namespace ctof

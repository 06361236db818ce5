// SPDX-License-Identifier: MIT
#include "io/platform.hpp"

#include <atomic>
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

// The interrupts are the console's Ctrl-C and Ctrl-Break. The console calls
// the handler in a thread of its own; when the handler answers FALSE the
// next one, the default, ends the process (STATUS_CONTROL_C_EXIT). So the
// handler records the first and waits, a bounded time, for the main thread
// to write out what it produced before it lets the default handler end the
// process.
std::atomic<int> caught{0};       // the first interrupt's event + 1, 0 while none came
std::atomic<bool> in_read{false}; // io_read is running: everything produced is written out
bool ending = false;              // io_end_by_interrupt is writing out (main thread only)
HANDLE written_out = nullptr;     // set by io_end_by_interrupt once it has written out

// How long the handler waits for the main thread to write out. A write to
// a pipe whose reader takes nothing cannot be cut short here, so this bound
// is the whole ending's: two seconds, ample for a console or any reader
// that reads to take one buffer.
constexpr DWORD grace_ms = 2000;

BOOL WINAPI on_console_event(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        return FALSE;
    int none = 0;
    // A second interrupt ends the process at once, and so does one that
    // comes while io_read waits for input: nothing is left to write out.
    if (caught.compare_exchange_strong(none, static_cast<int>(event) + 1) && !in_read.load())
        ::WaitForSingleObject(written_out, grace_ms);
    return FALSE;
}

} // namespace

void io_catch_interrupts() noexcept {
    written_out = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (written_out != nullptr)
        ::SetConsoleCtrlHandler(on_console_event, TRUE);
}

bool io_interrupted() noexcept {
    return caught.load(std::memory_order_relaxed) != 0;
}

void io_end_by_interrupt(write_out_fn write_out, void* context) noexcept {
    ending = true;
    // No piece is cut short here: each write is made whole or waits.
    write_out(context, chunk_max);
    ::SetEvent(written_out);
    // The handler's thread now lets the default handler end the process;
    // should it not, end it as that handler does.
    ::Sleep(grace_ms);
    ::ExitProcess(STATUS_CONTROL_C_EXIT);
}

long io_read(int fd, void* buf, std::size_t size) noexcept {
    unsigned n = static_cast<unsigned>(size < chunk_max ? size : chunk_max);
    in_read.store(true);
    int got = -1;
    for (;;) {
        if (caught.load() != 0) {
            errno = EINTR;
            break;
        }
        ::SetLastError(0);
        got = ::_read(fd, buf, n);
        // Ctrl-C cuts a console read short (ERROR_OPERATION_ABORTED), and
        // that may be seen before the handler's thread has run: wait for
        // it, so that the cut read is not taken for the end of input.
        if (got <= 0 && ::GetLastError() == ERROR_OPERATION_ABORTED) {
            for (int i = 0; i < 100 && caught.load() == 0; ++i)
                ::Sleep(10);
            if (caught.load() != 0)
                continue;
        }
        if (got >= 0 || errno != EINTR)
            break;
    }
    in_read.store(false);
    return got;
}

long io_write_some(int fd, const void* buf, std::size_t size) noexcept {
    unsigned n = static_cast<unsigned>(size < chunk_max ? size : chunk_max);
    for (;;) {
        // Once an interrupt has come, only the ending writes.
        if (caught.load(std::memory_order_relaxed) != 0 && !ending) {
            errno = EINTR;
            return -1;
        }
        // In text mode _write reports the bytes taken from buf, not the
        // bytes written with the added carriage returns.
        int put = ::_write(fd, buf, n);
        if (put >= 0 || errno != EINTR)
            return put;
    }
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

bool io_is_terminal(int fd) noexcept {
    return is_console(fd);
}

bool io_same_terminal(int a, int b) noexcept {
    return is_console(a) && is_console(b);
}

} // namespace ctof

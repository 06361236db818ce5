#include "io/platform.hpp"

#include <cerrno>

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ctof {

namespace {

// A descriptor with O_NONBLOCK set (a parent or a sibling sharing the pipe
// or the terminal may set it) answers EAGAIN when it is not ready. That is no
// failure: wait_ready waits until it is ready, and the call is made again.
bool not_ready(int err) {
    return err == EAGAIN || err == EWOULDBLOCK;
}

// wait_ready waits until fd is ready for events; false, with errno set, if
// poll failed. A hang-up or an error is ready too: the next call reports it.
bool wait_ready(int fd, short events) {
    pollfd p{fd, events, 0};
    for (;;) {
        if (::poll(&p, 1, -1) >= 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

} // namespace

long io_read(int fd, void* buf, std::size_t size) noexcept {
    for (;;) {
        ssize_t n = ::read(fd, buf, size);
        if (n >= 0)
            return static_cast<long>(n);
        if (errno == EINTR)
            continue;
        if (!not_ready(errno) || !wait_ready(fd, POLLIN))
            return -1;
    }
}

long io_write_some(int fd, const void* buf, std::size_t size) noexcept {
    for (;;) {
        ssize_t n = ::write(fd, buf, size);
        if (n >= 0)
            return static_cast<long>(n);
        if (errno == EINTR)
            continue;
        if (!not_ready(errno) || !wait_ready(fd, POLLOUT))
            return -1;
    }
}

bool io_is_terminal(int fd) noexcept {
    return ::isatty(fd) == 1;
}

bool io_same_terminal(int a, int b) noexcept {
    struct stat sa {};
    struct stat sb {};
    return ::isatty(a) == 1 && ::isatty(b) == 1 && ::fstat(a, &sa) == 0 && ::fstat(b, &sb) == 0 &&
           sa.st_rdev == sb.st_rdev;
}

} // namespace ctof

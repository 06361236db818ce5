#include "io/platform.hpp"

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace ctof {

long io_read(int fd, void* buf, std::size_t size) noexcept {
    for (;;) {
        ssize_t n = ::read(fd, buf, size);
        if (n >= 0 || errno != EINTR)
            return static_cast<long>(n);
    }
}

bool io_write(int fd, const void* buf, std::size_t size) noexcept {
    const char* p = static_cast<const char*>(buf);
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // write never returns 0 for a nonzero size on a descriptor that is
        // still open; were it to, looping again is the only sound answer.
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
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

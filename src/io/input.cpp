#include "io/input.hpp"

#include <cerrno>

#include "io/output.hpp"
#include "io/platform.hpp"

namespace ctof {

bool more(input& in) noexcept {
    if (in.eof || in.err != 0)
        return false;
    if (in.tied != nullptr && !drain(*in.tied))
        return false;
    long n = io_read(in.fd, in.buf, in.cap < sizeof in.buf ? in.cap : sizeof in.buf);
    if (n < 0) {
        in.err = errno != 0 ? errno : EIO;
        return false;
    }
    in.pos = 0;
    in.end = static_cast<std::size_t>(n);
    if (n == 0) {
        in.eof = true;
        return false;
    }
    return true;
}

} // namespace ctof

// SPDX-License-Identifier: MIT
// Numbers of a hundred million digits, streamed through a pipe by a thread
// (never held in memory), are read correctly rounded, with the exponent
// counted exactly, in bounded memory: the reader holds only its input
// buffer and its own fixed-size structs, and the process's peak resident
// memory grows by less than 1 MiB while it reads 10^8 digits (a reader that
// kept them would need some 100 MB). The peak is measured where
// getrusage reports it (POSIX) and the process is not run by an emulator,
// whose own memory it would measure (ctest sets CTOF_EMULATED there); the
// end-to-end memory test measures the program's peak natively too.
// About 0.4 s per case on one core.

#include <cstdlib>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "exact_decimal.hpp"
#include "feed.hpp"
#include "io/platform.hpp"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <sys/resource.h>
#include <unistd.h>
#endif

using namespace ctof;

namespace {

bool open_pipe(int fds[2]) {
#ifdef _WIN32
    return _pipe(fds, 1 << 16, _O_BINARY) == 0;
#else
    return pipe(fds) == 0;
#endif
}

void close_fd(int fd) {
#ifdef _WIN32
    _close(fd);
#else
    close(fd);
#endif
}

// A text of prefix, then count copies of fill, then suffix.
struct huge_case {
    std::string prefix;
    char fill;
    std::size_t count;
    std::string suffix;
    std::uint32_t want; // bits of the one number in it
};

// write_case writes the text to fd in pieces of 64 KiB, then closes fd.
void write_case(int fd, const huge_case& c) {
    std::string piece(1 << 16, c.fill);
    bool ok = io_write(fd, c.prefix.data(), c.prefix.size());
    for (std::size_t left = c.count; ok && left > 0;) {
        std::size_t n = left < piece.size() ? left : piece.size();
        ok = io_write(fd, piece.data(), n);
        left -= n;
    }
    if (ok)
        io_write(fd, c.suffix.data(), c.suffix.size());
    close_fd(fd);
}

constexpr std::size_t hundred_million = 100000000;

// peak_bytes returns the process's peak resident memory, or -1 where it is
// not measured here.
long long peak_bytes() {
#ifdef _WIN32
    return -1;
#else
    if (std::getenv("CTOF_EMULATED") != nullptr)
        return -1;
    rusage u{};
    if (getrusage(RUSAGE_SELF, &u) != 0)
        return -1;
#ifdef __APPLE__
    return static_cast<long long>(u.ru_maxrss); // bytes there
#else
    return static_cast<long long>(u.ru_maxrss) * 1024; // KiB
#endif
#endif
}

TEST(reader_huge, hundred_million_digits) {
    // 1 + 2^-24, halfway between 1 and the next float up.
    std::string half = scientific(midpoint_of(0x3f800000).digits, 0);
    half = half.substr(0, half.find('e')); // "1.000000059604644775390625"
    const huge_case cases[] = {
        // A nonzero digit after 10^8 zeros lifts the midpoint up.
        {half, '0', hundred_million, "1\n", 0x3f800001},
        // Without it the tie goes to the even float, 1.
        {half, '0', hundred_million, "\n", 0x3f800000},
        // The point lies 10^8 digits to the right: the exponent takes it back.
        {"1", '0', hundred_million, "e-100000000 ", 0x3f800000},
        {"-0.", '0', hundred_million, "15e100000001\n", 0xbfc00000},
        // Nines just below the midpoint stay below it.
        {"1.000000059604644775390624", '9', hundred_million, "", 0x3f800000},
    };
    for (const huge_case& c : cases) {
        int fds[2];
        ASSERT_TRUE(open_pipe(fds));
        std::thread writer(write_case, fds[1], std::cref(c));
        auto in = std::make_unique<input>();
        in->fd = fds[0];
        long long before = peak_bytes();
        std::vector<got> all = read_input(*in, 3);
        long long after = peak_bytes();
        writer.join();
        close_fd(fds[0]);
        if (before >= 0) {
            EXPECT_LT(after - before, 1 << 20)
                << "peak " << after << " bytes, " << before << " before";
        }
        ASSERT_EQ(all.size(), 2u) << c.prefix;
        const got& r = all[0];
        EXPECT_EQ(r.kind, seen::number) << c.prefix;
        EXPECT_EQ(bits_of(r.value), c.want)
            << c.prefix << " " << c.count << " x '" << c.fill << "' " << escaped(c.suffix)
            << std::hex << "\n got 0x" << bits_of(r.value) << "\nwant 0x" << c.want;
        EXPECT_TRUE(r.text.longer);
        std::string head = cat(c.prefix, std::string(40, c.fill)).substr(0, 40);
        EXPECT_EQ(std::string(r.text.bytes, r.text.size), head);
        EXPECT_EQ(all[1].kind, seen::end);
    }
}

} // namespace

// The digest (conversion_digest.hpp) of to_fahrenheit over all 2^32 float bit
// patterns, against the digest of the x87 extended-precision expression over
// the same inputs. It proves the same bits as conversion_x87_sweep on
// platforms whose long double is another format, or whose compiler has none
// wider than double. Takes about 10 s on two cores (taskset -c 0,1) of a
// 2.4 GHz x86-64, and about 2.5 min as an AArch64 build under qemu-aarch64
// on the same two cores.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>

#include "conversion_digest.hpp"
#include "sweep.hpp"
#include <ctof/fahrenheit.hpp>

using namespace ctof;

namespace {

TEST(ConversionDigestSweep, AllBitPatternsGiveTheX87Digest) {
    std::uint64_t digest = sweep_bits<std::uint64_t>(
        [](std::uint64_t& sum, std::uint32_t in) {
            auto got = std::bit_cast<std::uint32_t>(to_fahrenheit(std::bit_cast<float>(in)));
            sum += digest_term(in, got);
        },
        [](std::uint64_t& total, std::uint64_t part) { total += part; });
    std::printf("digest: 0x%016llx\n", static_cast<unsigned long long>(digest));
    EXPECT_EQ(digest, x87_digest) << std::hex << "got 0x" << digest << " want 0x" << x87_digest;
}

} // namespace

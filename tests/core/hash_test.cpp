#include "core/U_Hash.h"
#include "core/U_SlotRange.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace {

// The published FNV-1a 64-bit values, whole and fed byte by byte.
TEST(Hash, Fnv1aGivesThePublishedValues)
{
    const struct {
        std::string_view text;
        std::uint64_t hash;
    } cases[] = {
        {"", 0xcbf29ce484222325ull},
        {"a", 0xaf63dc4c8601ec8cull},
        {"foobar", 0x85944171f73967e8ull},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(fnv1a(c.text), c.hash);
        U_Fnv1a bytes;
        for (const char b : c.text) bytes.add(static_cast<unsigned char>(b));
        EXPECT_EQ(bytes.value(), c.hash);
    }
}

// The high half of a 64x64-bit product, from 32-bit halves (what targets
// without a 128-bit integer use): products whose carries cross every half.
TEST(Hash, ProductHighFromHalvesCarriesAcrossTheHalves)
{
    const std::uint64_t all = ~std::uint64_t(0);
    const struct {
        std::uint64_t a, b, high;
    } cases[] = {
        {0, all, 0},
        {all, 1, 0},
        {all, 2, 1},
        {all, all, all - 1},
        {std::uint64_t(1) << 32, std::uint64_t(1) << 32, 1},
        {0xffffffffull, 0xffffffffull, 0},
        {0x1ffffffffull, 0x1ffffffffull, 3},
        {std::uint64_t(1) << 63, 2, 1},
        {0x8000000180000001ull, 0x8000000180000001ull, 0x4000000180000003ull},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.a << " * " << c.b);
        EXPECT_EQ(productHighByHalves(c.a, c.b), c.high);
        EXPECT_EQ(productHighByHalves(c.b, c.a), c.high);
        EXPECT_EQ(productHigh(c.a, c.b), c.high);
    }
#ifdef __SIZEOF_INT128__
    std::uint64_t a = 1, b = 7;
    for (int i = 0; i < 100000; ++i) {
        a = a * 6364136223846793005ull + 1442695040888963407ull;
        b = mixHash(b + a);
        ASSERT_EQ(productHighByHalves(a, b), std::uint64_t((static_cast<unsigned __int128>(a) * b) >> 64)) << a << " " << b;
    }
#endif
}

// Raw hashes that differ only in a few low bits (addresses of pieces cut
// back to back from one block, small counters) are spread over the whole
// table: the one mixing of a lookup happens where the hash is placed.
TEST(Hash, SlotHomeSpreadsAddressesOfNeighbouringPieces)
{
    for (const std::size_t slots : {std::size_t(64), std::size_t(1000), std::size_t(4099)}) {
        SCOPED_TRACE(slots);
        std::vector<int> hits(slots, 0);
        const std::uint64_t base = 0x7f3a12345000ull;
        for (std::size_t n = 0; n < 4 * slots; ++n) {
            const std::size_t home = slotHome(base + 16 * n, slots);
            ASSERT_LT(home, slots);
            ++hits[home];
        }
        // Four keys a slot on average; with no mixing every key lands in one
        // slot or a handful.
        EXPECT_LE(*std::max_element(hits.begin(), hits.end()), 16);
        EXPECT_LT(std::size_t(std::count(hits.begin(), hits.end(), 0)), slots / 8);
    }
    EXPECT_EQ(slotHome(~std::uint64_t(0), 1), 0u);
}

} // namespace

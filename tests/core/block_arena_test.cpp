#include "core/U_BlockArena.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

// Every allocation of this test program below a block's size (the arena's
// own books, not its blocks), counted while `counting` is set.
namespace {
bool counting = false;
std::size_t smallAllocations = 0;
} // namespace

void* operator new(std::size_t size)
{
    if (counting && size < U_BlockArena::blockSize)
        ++smallAllocations;
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

// Pieces of odd sizes asked for at each alignment start at a multiple of it,
// lie inside their block, and keep what is written to them; a piece larger
// than a block gets a block of its own.
template <std::size_t alignment>
void cutPieces()
{
    SCOPED_TRACE(alignment);
    U_BlockArena arena;
    std::vector<std::pair<char*, std::size_t>> pieces;
    // 2,000 pieces of at most 13 bytes and their padding fill less than a
    // block: only the large piece and the one after it start a block.
    for (std::size_t n = 0; n < 2000; ++n) {
        const bool large = n == 1000;
        const std::size_t size = large ? U_BlockArena::blockSize + 3 : n % 13 + 1;
        const std::size_t blocks = arena.blockCount();
        const bool fits = arena.fits<alignment>(size);
        EXPECT_EQ(fits, n > 0 && n != 1000 && n != 1001) << n;
        char* piece = arena.allocate<alignment>(size);
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(piece) % alignment, 0u) << n;
        ASSERT_EQ(arena.blockCount(), fits ? blocks : blocks + 1) << n;
        const char* block = arena.block(arena.blockCount() - 1);
        if (!fits) {
            EXPECT_EQ(piece, block) << n;
        }
        EXPECT_TRUE(piece >= block && piece + size <= block + (large ? size : U_BlockArena::blockSize)) << n;
        for (std::size_t i = 0; i < size; ++i) piece[i] = char(n + i);
        pieces.emplace_back(piece, size);
    }
    for (std::size_t n = 0; n < pieces.size(); ++n)
        for (std::size_t i = 0; i < pieces[n].second; ++i) ASSERT_EQ(pieces[n].first[i], char(n + i)) << n;
}

TEST(BlockArena, PiecesStartAtTheAlignmentAskedForAndKeepTheirBytes)
{
    cutPieces<1>();
    cutPieces<2>();
    cutPieces<4>();
    cutPieces<8>();
    cutPieces<U_BlockArena::blockAlignment>();
}

// A new block costs one allocation of the block, not one more of the list
// of all blocks: the list grows geometrically.
TEST(BlockArena, TheListOfBlocksGrowsGeometrically)
{
    U_BlockArena arena;
    const std::size_t blocks = 400;
    smallAllocations = 0;
    counting = true;
    for (std::size_t n = 0; n < blocks; ++n) arena.allocate<1>(U_BlockArena::blockSize);
    counting = false;
    EXPECT_EQ(arena.blockCount(), blocks);
    EXPECT_LE(smallAllocations, 40u);
}

} // namespace

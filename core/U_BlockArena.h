#pragma once
// Blocks of 64 KiB from which pieces that live as long as the arena are cut
// back to back: no allocation and no allocator header per piece, for stores
// of one name per file of a run. A piece larger than a block gets a block of
// its own. Pieces are never freed one by one; the blocks go with the arena
// and keep their addresses when it moves.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class U_BlockArena {
public:
    static constexpr std::size_t blockSize = 64 * 1024;
    // The largest alignment a piece can ask for: the blocks' own.
    static constexpr std::size_t blockAlignment = __STDCPP_DEFAULT_NEW_ALIGNMENT__;

    U_BlockArena() = default;
    U_BlockArena(const U_BlockArena&) = delete;
    U_BlockArena& operator=(const U_BlockArena&) = delete;
    U_BlockArena(U_BlockArena&&) = default;
    U_BlockArena& operator=(U_BlockArena&&) = default;

    // Whether `size` bytes at an address that is a multiple of `alignment`
    // fit after the last piece, in the last block.
    template <std::size_t alignment>
    bool fits(std::size_t size) const
    {
        return !m_blocks.empty() && padding<alignment>() <= m_free && size <= m_free - padding<alignment>();
    }
    // Room for `size` bytes at an address that is a multiple of `alignment`
    // (a power of two, at most blockAlignment): after the last piece, or at
    // the start of a new block when they do not fit. Raises std::bad_alloc.
    template <std::size_t alignment>
    char* allocate(std::size_t size)
    {
        if (fits<alignment>(size)) {
            const std::size_t skip = padding<alignment>();
            m_next += skip;
            m_free -= skip;
        } else {
            const std::size_t block = size > blockSize ? size : blockSize;
            // The list of blocks grows as vectors do, not by one each time;
            // when it cannot, the new block goes and the arena is as it was.
            std::unique_ptr<char[]> fresh(new char[block]);
            m_blocks.push_back(std::move(fresh));
            m_next = m_blocks.back().get();
            m_free = block;
        }
        char* room = m_next;
        m_next += size;
        m_free -= size;
        return room;
    }
    std::size_t blockCount() const { return m_blocks.size(); }
    // The start of block `i` (below blockCount()).
    char* block(std::size_t i) const { return m_blocks[i].get(); }

private:
    // The bytes to skip after the last piece to reach `alignment`.
    template <std::size_t alignment>
    std::size_t padding() const
    {
        static_assert(alignment > 0 && (alignment & (alignment - 1)) == 0, "an alignment is a power of two");
        static_assert(alignment <= blockAlignment, "a piece is aligned at most as its block");
        return static_cast<std::size_t>(-reinterpret_cast<std::uintptr_t>(m_next)) & (alignment - 1);
    }

    std::vector<std::unique_ptr<char[]>> m_blocks;
    char* m_next = nullptr;
    std::size_t m_free = 0;
};

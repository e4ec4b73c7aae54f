#pragma once
// Blocks of 64 KiB from which pieces that live as long as the arena are cut
// back to back: no allocation and no allocator header per piece, for stores
// of one name per file of a run. A piece larger than a block gets a block of
// its own. Pieces are never freed one by one; the blocks go with the arena
// and keep their addresses when it moves.

#include <cstddef>
#include <memory>
#include <vector>

class U_BlockArena {
public:
    static constexpr std::size_t blockSize = 64 * 1024;

    U_BlockArena() = default;
    U_BlockArena(const U_BlockArena&) = delete;
    U_BlockArena& operator=(const U_BlockArena&) = delete;
    U_BlockArena(U_BlockArena&&) = default;
    U_BlockArena& operator=(U_BlockArena&&) = default;

    // Whether `size` bytes fit after the last piece, in the last block.
    bool fits(std::size_t size) const { return !m_blocks.empty() && m_free >= size; }
    // Room for `size` bytes after the last piece, or at the start of a new
    // block when they do not fit. Blocks are aligned as operator new aligns;
    // callers keep their pieces aligned by the sizes they ask for. Raises
    // std::bad_alloc.
    char* allocate(std::size_t size)
    {
        if (!fits(size)) {
            const std::size_t block = size > blockSize ? size : blockSize;
            m_blocks.reserve(m_blocks.size() + 1);
            m_blocks.emplace_back(new char[block]);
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
    std::vector<std::unique_ptr<char[]>> m_blocks;
    char* m_next = nullptr;
    std::size_t m_free = 0;
};

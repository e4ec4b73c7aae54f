#pragma once
// Shared handle with a separate count block on the heap, for objects that do
// not derive from U_Ref. Not thread-safe.

#include <cstdint>

template <class T>
class U_CountedPtr {
    struct Block {
        T* object;
        std::uint32_t count;
    };

public:
    U_CountedPtr() : m_block(nullptr) {}
    // Takes ownership of the object (a block is made also for a null pointer).
    explicit U_CountedPtr(T* object) : m_block(new Block{object, 1}) {}
    U_CountedPtr(const U_CountedPtr& other) : m_block(other.m_block)
    {
        if (m_block) ++m_block->count;
    }
    ~U_CountedPtr() { letGo(); }

    // Nothing when both hold the same block. Otherwise the other block is
    // taken before the old hold is let go: letting go may destroy the object
    // that owns `other` (as in p = p->next).
    U_CountedPtr& operator=(const U_CountedPtr& other)
    {
        if (m_block == other.m_block) return *this;
        Block* const taken = other.m_block;
        if (taken) ++taken->count;
        letGo();
        m_block = taken;
        return *this;
    }

    T* get() const { return m_block ? m_block->object : nullptr; }
    T* operator->() const { return m_block->object; }
    T& operator*() const { return *m_block->object; }
    bool isSet() const { return m_block && m_block->object; }
    // Number of handles sharing the block (0 for the empty handle).
    std::uint32_t useCount() const { return m_block ? m_block->count : 0; }

    friend bool operator==(const U_CountedPtr& a, const U_CountedPtr& b) { return a.m_block == b.m_block; }
    friend bool operator!=(const U_CountedPtr& a, const U_CountedPtr& b) { return a.m_block != b.m_block; }

private:
    // Kept out of line: GCC 12 misreads the shared block as used after free
    // when several handles of one block are inlined together.
    [[gnu::noinline]] void letGo()
    {
        Block* block = m_block;
        m_block = nullptr;
        if (block && --block->count == 0) {
            T* object = block->object;
            delete block;
            delete object;
        }
    }

    Block* m_block;
};

#pragma once
// The slots of an open-addressed table, held in pages of 64 KiB instead of
// one array. A table that grows lets go of its old slots page by page, and
// the next growth (of this table or another) takes those pages again: one
// large array would leave a trail of freed arrays, each too small for the
// next, that the process keeps for the rest of the run.

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

template <class Slot>
class U_SlotPages {
public:
    U_SlotPages() = default;
    // `count` value-initialised slots. Raises std::bad_alloc.
    explicit U_SlotPages(std::size_t count) : m_size(count)
    {
        m_pages.reserve((count + perPage - 1) / perPage);
        for (std::size_t first = 0; first < count; first += perPage) {
            const std::size_t size = count - first < perPage ? count - first : perPage;
            m_pages.emplace_back(new Slot[size]());
        }
    }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    Slot& operator[](std::size_t i) { return m_pages[i / perPage][i % perPage]; }
    const Slot& operator[](std::size_t i) const { return m_pages[i / perPage][i % perPage]; }
    void swap(U_SlotPages& other) noexcept
    {
        m_pages.swap(other.m_pages);
        std::swap(m_size, other.m_size);
    }

private:
    static_assert((sizeof(Slot) & (sizeof(Slot) - 1)) == 0, "a page holds a power of two of slots");
    static constexpr std::size_t perPage = 64 * 1024 / sizeof(Slot);

    std::vector<std::unique_ptr<Slot[]>> m_pages;
    std::size_t m_size = 0;
};

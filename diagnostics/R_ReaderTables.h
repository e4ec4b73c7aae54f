#pragma once
// The reference tables of the diagnostics-file reader: identifiers, file
// names and locations defined in the current block, looked up by the index
// that later references carry. A block start empties all three.

#include "config/files/U_Filename.h"
#include "diagnostics/U_Identifier.h"
#include "diagnostics/U_LocationData.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

// Common interface of the three tables.
class R_ReaderDataInterface {
public:
    virtual ~R_ReaderDataInterface() = default;
    // The index is below the number of entries (a negative index never is).
    virtual bool has(std::int32_t index) const = 0;
    // Removes every entry.
    virtual void clear() = 0;
};

// A table whose entries are only appended, whatever index the file gave.
template <class T>
class R_ReaderSimpleData : public R_ReaderDataInterface {
public:
    bool has(std::int32_t index) const override
    {
        return static_cast<std::uint64_t>(static_cast<std::int64_t>(index)) < m_entries.size();
    }
    void clear() override { m_entries.clear(); }
    // Adds the entry at the end.
    void append(const T& entry) { m_entries.push_back(entry); }
    // A copy of the entry at `index`; the caller checks has() first.
    T get(std::int32_t index) const { return m_entries[static_cast<std::size_t>(index)]; }
    std::size_t size() const { return m_entries.size(); }

private:
    std::vector<T> m_entries;
};

// The location table: entries are stored at the index they carry. An index
// is known when it is below the number of entries, that is one more than the
// highest index stored so far. Beside each location it keeps the depth of
// the location's context (the longest path through included-from,
// macro-history, instantiated-from and called-from locations), so that the
// reader can bound it.
//
// While a definition is read, its index is marked as in progress without
// counting as known: its nested parts may define lower (or higher) indices
// first, but none may refer to the location being defined.
class R_ReaderLocData : public R_ReaderDataInterface {
public:
    bool has(std::int32_t index) const override
    {
        return static_cast<std::uint64_t>(static_cast<std::int64_t>(index)) < m_size;
    }
    // Lets go of every location; the first page stays for the next block.
    void clear() override
    {
        for (std::size_t at = 0; at < m_slots; ++at) {
            Page& page = *m_pages[at / perPage];
            page.locations[at % perPage].reset();
            page.marks[at % perPage] = 0;
        }
        if (m_pages.size() > 1) m_pages.resize(1);
        m_slots = 0;
        m_size = 0;
        m_gapSlots = 0;
    }
    // The location at `index` (empty for a slot no definition filled yet);
    // the caller checks has() first.
    U_LocationHandle get(std::int32_t index) const
    {
        const std::size_t at = static_cast<std::size_t>(index);
        return m_pages[at / perPage]->locations[at % perPage];
    }
    // The context depth stored with the location at `index`.
    std::uint32_t depthAt(std::int32_t index) const { return markAt(static_cast<std::size_t>(index)) & depthBits; }
    // True while the definition of `index` is being read.
    bool inProgress(std::int32_t index) const
    {
        std::size_t at = static_cast<std::size_t>(index);
        return index >= 0 && at < m_slots && (markAt(at) & inProgressBit) != 0;
    }
    // Empty slots that storing or marking `index` would add now.
    std::uint64_t gapBefore(std::int32_t index) const
    {
        std::size_t at = static_cast<std::size_t>(index);
        return at > m_slots ? at - m_slots : 0;
    }
    // Marks `index` as being defined (it stays unknown). The caller bounds
    // the index.
    void begin(std::int32_t index)
    {
        const std::size_t at = slot(index);
        m_pages[at / perPage]->marks[at % perPage] |= inProgressBit;
    }
    // Stores the location at `index`, ends its definition and makes every
    // index up to it known. The caller bounds the index and the depth (below
    // 2^15).
    void set(std::int32_t index, const U_LocationHandle& location, std::uint32_t depth = 1)
    {
        const std::size_t at = slot(index);
        Page& page = *m_pages[at / perPage];
        page.locations[at % perPage] = location;
        page.marks[at % perPage] = static_cast<std::uint16_t>(depth & depthBits);
        m_size = std::max<std::size_t>(m_size, at + 1);
    }
    // The number of known indices (stored or skipped).
    std::size_t size() const { return m_size; }
    // The number of empty slots that growing over indices created since the
    // table was last cleared.
    std::uint64_t gapSlots() const { return m_gapSlots; }

private:
    static constexpr std::uint16_t inProgressBit = 0x8000;
    static constexpr std::uint16_t depthBits = 0x7FFF;
    // Small enough that a reader of a small file clears little.
    static constexpr std::size_t perPage = 1024;

    // A block (of millions, for a cross-module analysis) defines its
    // locations one after the other: stored in pages, the table grows
    // without moving or copying what it holds, and a new slot costs no more
    // than a comparison. Beside each location, its context depth and whether
    // its definition is being read. Slots from m_slots on are empty.
    struct Page {
        U_LocationHandle locations[perPage];
        std::uint16_t marks[perPage] = {};
    };

    std::uint16_t markAt(std::size_t at) const { return m_pages[at / perPage]->marks[at % perPage]; }
    // The position of `index`, growing the storage over it when needed.
    std::size_t slot(std::int32_t index)
    {
        const std::size_t at = static_cast<std::size_t>(index);
        if (at >= m_slots) {
            // Pages first: should one fail, the table stays as it was.
            while (m_pages.size() * perPage <= at) m_pages.emplace_back(new Page());
            m_gapSlots += at - m_slots;
            m_slots = at + 1;
        }
        return at;
    }

    std::vector<std::unique_ptr<Page>> m_pages;
    std::size_t m_slots = 0;
    std::size_t m_size = 0;
    std::uint64_t m_gapSlots = 0;
};

// The three tables of one reader, in this order.
struct ReaderDataSet {
    R_ReaderSimpleData<U_Identifier> identifiers;
    R_ReaderSimpleData<U_Filename> filenames;
    R_ReaderLocData locations;
};

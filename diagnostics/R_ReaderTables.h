#pragma once
// The reference tables of the diagnostics-file reader: identifiers, file
// names and locations defined in the current block, looked up by the index
// that later references carry. A block start empties all three.

#include "config/U_Filename.h"
#include "diagnostics/U_Identifier.h"
#include "diagnostics/U_LocationData.h"

#include <algorithm>
#include <cstdint>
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
    void clear() override
    {
        m_entries.clear();
        m_size = 0;
        m_gapSlots = 0;
    }
    // The location at `index` (empty for a slot no definition filled yet);
    // the caller checks has() first.
    U_LocationHandle get(std::int32_t index) const { return m_entries[static_cast<std::size_t>(index)].location; }
    // The context depth stored with the location at `index`.
    std::uint32_t depthAt(std::int32_t index) const { return m_entries[static_cast<std::size_t>(index)].depth; }
    // True while the definition of `index` is being read.
    bool inProgress(std::int32_t index) const
    {
        std::size_t at = static_cast<std::size_t>(index);
        return index >= 0 && at < m_entries.size() && m_entries[at].inProgress;
    }
    // Empty slots that storing or marking `index` would add now.
    std::uint64_t gapBefore(std::int32_t index) const
    {
        std::size_t at = static_cast<std::size_t>(index);
        return at > m_entries.size() ? at - m_entries.size() : 0;
    }
    // Marks `index` as being defined (it stays unknown). The caller bounds
    // the index.
    void begin(std::int32_t index) { slot(index).inProgress = true; }
    // Stores the location at `index`, ends its definition and makes every
    // index up to it known. The caller bounds the index.
    void set(std::int32_t index, const U_LocationHandle& location, std::uint32_t depth = 1)
    {
        Entry& entry = slot(index);
        entry.location = location;
        entry.depth = depth;
        entry.inProgress = false;
        m_size = std::max<std::size_t>(m_size, static_cast<std::size_t>(index) + 1);
    }
    // The number of known indices (stored or skipped).
    std::size_t size() const { return m_size; }
    // The number of empty slots that growing over indices created since the
    // table was last cleared.
    std::uint64_t gapSlots() const { return m_gapSlots; }

private:
    struct Entry {
        U_LocationHandle location;
        std::uint32_t depth = 0;
        bool inProgress = false;
    };
    // The entry at `index`, growing the storage over it when needed.
    Entry& slot(std::int32_t index)
    {
        std::size_t at = static_cast<std::size_t>(index);
        if (at >= m_entries.size()) {
            m_gapSlots += at - m_entries.size();
            m_entries.resize(at + 1);
        }
        return m_entries[at];
    }

    std::vector<Entry> m_entries;
    std::size_t m_size = 0;
    std::uint64_t m_gapSlots = 0;
};

// The three tables of one reader, in this order.
struct ReaderDataSet {
    R_ReaderSimpleData<U_Identifier> identifiers;
    R_ReaderSimpleData<U_Filename> filenames;
    R_ReaderLocData locations;
};

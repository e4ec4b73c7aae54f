#pragma once
// Records that are never removed, kept back to back in blocks where they
// never move (callers keep their addresses), and found through an
// open-addressed table of their places: four bytes a slot, for tables of one
// record per file of a run, where a tree or hash node per record would cost
// several times as much. The records are walked in the order they were added.

#include "core/U_SlotPages.h"
#include "core/U_SlotRange.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <stdexcept>
#include <utility>
#include <vector>

// `KeyOf()(record)` gives a record's key; `Hash()(key)` hashes keys alike
// that `Same()(a, b)` holds to be one key.
template <class Record, class KeyOf, class Hash, class Same>
class U_PlaceTable {
public:
    using iterator = typename std::deque<Record>::iterator;
    using const_iterator = typename std::deque<Record>::const_iterator;

    // The record whose key is one with `key`; when there is none, one is
    // made from `args` and added. `second` says whether it was added.
    // Raises std::bad_alloc, std::length_error past 4,294,967,294 records,
    // and what making the record raises; the table is as it was then.
    template <class Key, class... Args>
    std::pair<Record*, bool> findOrAdd(const Key& key, Args&&... args)
    {
        if (slotsFull(m_records.size(), m_slots.size()))
            grow();
        std::uint32_t& slot = m_slots[slotOf(key)];
        if (slot != 0)
            return {&m_records[slot - 1], false};
        if (m_records.size() >= 0xfffffffeu)
            throw std::length_error("too many records for one table");
        m_records.emplace_back(std::forward<Args>(args)...);
        slot = static_cast<std::uint32_t>(m_records.size());
        return {&m_records.back(), true};
    }
    // The record whose key is one with `key`, or null when there is none.
    template <class Key>
    const Record* find(const Key& key) const
    {
        if (m_slots.empty())
            return nullptr;
        const std::uint32_t slot = m_slots[slotOf(key)];
        return slot != 0 ? &m_records[slot - 1] : nullptr;
    }

    std::size_t size() const { return m_records.size(); }
    bool empty() const { return m_records.empty(); }
    iterator begin() { return m_records.begin(); }
    iterator end() { return m_records.end(); }
    const_iterator begin() const { return m_records.begin(); }
    const_iterator end() const { return m_records.end(); }

private:
    // The slot that holds the place of `key`'s record, or the empty slot
    // where it would go; requires slots.
    template <class Key>
    std::size_t slotOf(const Key& key) const
    {
        const std::size_t size = m_slots.size();
        std::size_t i = slotHome(Hash()(key), size);
        while (m_slots[i] != 0 && !Same()(KeyOf()(m_records[m_slots[i] - 1]), key)) i = nextSlot(i, size);
        return i;
    }
    // Grows the table by a quarter (at least 64 slots) and places every record
    // again; the table stays at most three quarters full.
    void grow()
    {
        U_SlotPages<std::uint32_t> slots(grownSlots(m_slots.size(), 64));
        const std::size_t size = slots.size();
        for (std::size_t n = 0; n < m_records.size(); ++n) {
            std::size_t i = slotHome(Hash()(KeyOf()(m_records[n])), size);
            while (slots[i] != 0) i = nextSlot(i, size);
            slots[i] = static_cast<std::uint32_t>(n + 1);
        }
        m_slots.swap(slots);
    }

    std::deque<Record> m_records;
    // 0 for an empty slot, else a record's place in m_records plus one.
    U_SlotPages<std::uint32_t> m_slots;
};

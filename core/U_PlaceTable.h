#pragma once
// Records that are never removed, kept back to back in blocks where they
// never move (callers keep their addresses), and found through an
// open-addressed table of their places: four bytes a slot, for tables of one
// record per file of a run, where a tree or hash node per record would cost
// several times as much. The records are walked in the order they were added.

#include "core/U_OpenTable.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <stdexcept>
#include <utility>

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
        std::uint32_t& slot = m_slots.findOrPlace(Hash()(key), IsKey<Key>{this, key},
                                                  [this](std::uint32_t held) { return Hash()(KeyOf()(recordAt(held))); });
        if (slot != 0)
            return {&recordAt(slot), false};
        if (m_records.size() >= 0xfffffffeu)
            throw std::length_error("too many records for one table");
        m_records.emplace_back(std::forward<Args>(args)...);
        slot = static_cast<std::uint32_t>(m_records.size());
        m_slots.held();
        return {&m_records.back(), true};
    }
    // The record whose key is one with `key`, or null when there is none.
    template <class Key>
    const Record* find(const Key& key) const
    {
        const std::uint32_t* slot = m_slots.find(Hash()(key), IsKey<Key>{this, key});
        return slot != nullptr ? &recordAt(*slot) : nullptr;
    }

    std::size_t size() const { return m_records.size(); }
    bool empty() const { return m_records.empty(); }
    iterator begin() { return m_records.begin(); }
    iterator end() { return m_records.end(); }
    const_iterator begin() const { return m_records.begin(); }
    const_iterator end() const { return m_records.end(); }

private:
    // Whether a held slot is the place of `key`'s record.
    template <class Key>
    struct IsKey {
        const U_PlaceTable* table;
        const Key& key;
        bool operator()(std::uint32_t held) const { return Same()(KeyOf()(table->recordAt(held)), key); }
    };
    Record& recordAt(std::uint32_t held) { return m_records[held - 1]; }
    const Record& recordAt(std::uint32_t held) const { return m_records[held - 1]; }

    std::deque<Record> m_records;
    // 0 for an empty slot, else a record's place in m_records plus one.
    U_OpenTable<std::uint32_t, 64> m_slots;
};

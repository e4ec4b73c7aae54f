#pragma once
// An open-addressed table keyed by interned file names, that is by the
// addresses of their entries in the file-name store: one slot per name in
// one vector, for tables of one name per file of a run, where a hash or
// tree node per name would cost several times as much.

#include "core/U_SingletonStringStore.h"
#include "core/U_SlotPages.h"
#include "core/U_SlotRange.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Hashes the address of a file name's entry: entries are addresses whose low
// bits are alike, so they are mixed down before a table takes them.
struct U_EntryHash {
    std::size_t operator()(const U_StoredString* entry) const
    {
        std::uint64_t hash = reinterpret_cast<std::uintptr_t>(entry);
        hash *= 0x9e3779b97f4a7c15ull;
        hash ^= hash >> 29;
        return static_cast<std::size_t>(hash);
    }
};

// `Slot` holds the key as its member `entry` (null in an empty slot) and
// what the table keeps beside it; a value-initialised Slot is empty.
template <class Slot>
class U_EntryTable {
public:
    // The slot of `entry`, or null when the table holds none.
    const Slot* find(const U_StoredString* entry) const
    {
        if (m_slots.empty()) return nullptr;
        const Slot& slot = m_slots[slotOf(entry)];
        return slot.entry != nullptr ? &slot : nullptr;
    }
    // The slot of `entry`, made with only its key set when there was none;
    // `added` says whether it was made. Raises std::bad_alloc.
    Slot& insert(const U_StoredString* entry, bool& added)
    {
        if (slotsFull(m_size, m_slots.size())) grow();
        Slot& slot = m_slots[slotOf(entry)];
        added = slot.entry == nullptr;
        if (added) {
            slot.entry = entry;
            ++m_size;
        }
        return slot;
    }
    std::size_t size() const { return m_size; }
    // Empties the table and lets go of its slots.
    void clear()
    {
        U_SlotPages<Slot>().swap(m_slots);
        m_size = 0;
    }

private:
    // The slot that holds `entry`, or the empty slot where it would go;
    // requires a table.
    std::size_t slotOf(const U_StoredString* entry) const
    {
        const std::size_t size = m_slots.size();
        std::size_t i = slotHome(U_EntryHash()(entry), size);
        while (m_slots[i].entry != nullptr && m_slots[i].entry != entry) i = nextSlot(i, size);
        return i;
    }
    // Grows the table by a quarter (at least 16 slots) and places every slot
    // again; the table stays at most three quarters full.
    void grow()
    {
        U_SlotPages<Slot> old(grownSlots(m_slots.size(), 16));
        old.swap(m_slots);
        for (std::size_t n = 0; n < old.size(); ++n)
            if (old[n].entry != nullptr) m_slots[slotOf(old[n].entry)] = old[n];
    }

    U_SlotPages<Slot> m_slots;
    std::size_t m_size = 0;
};

#pragma once
// An open-addressed table keyed by interned file names, that is by the
// addresses of their entries in the file-name store: one slot per name,
// for tables of one name per file of a run, where a hash or tree node per
// name would cost several times as much.

#include "core/U_OpenTable.h"
#include "core/U_SingletonStringStore.h"

#include <cstddef>
#include <cstdint>

// Hashes the address of a file name's entry: the address itself, which the
// table mixes where it places it.
struct U_EntryHash {
    std::uint64_t operator()(const U_StoredString* entry) const
    {
        return reinterpret_cast<std::uintptr_t>(entry);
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
        return m_slots.find(U_EntryHash()(entry), IsEntry{entry});
    }
    // The slot of `entry`, made with only its key set when there was none;
    // `added` says whether it was made. Raises std::bad_alloc.
    Slot& insert(const U_StoredString* entry, bool& added)
    {
        Slot& slot = m_slots.findOrPlace(U_EntryHash()(entry), IsEntry{entry},
                                         [](const Slot& held) { return U_EntryHash()(held.entry); });
        added = slot.entry == nullptr;
        if (added) {
            slot.entry = entry;
            m_slots.held();
        }
        return slot;
    }
    std::size_t size() const { return m_slots.size(); }
    // Empties the table and lets go of its slots.
    void clear() { m_slots.clear(); }

private:
    struct NoEntry {
        bool operator()(const Slot& slot) const { return slot.entry == nullptr; }
    };
    struct IsEntry {
        const U_StoredString* entry;
        bool operator()(const Slot& slot) const { return slot.entry == entry; }
    };
    U_OpenTable<Slot, 16, NoEntry> m_slots;
};

#pragma once
// A set of interned file names, held as the addresses of their store entries
// in one open-addressed table (a slot of 8 bytes per name at most twice
// over), for sets of one entry per file of a run, where a tree node per
// name would cost several times as much.

#include "core/U_EntryTable.h"
#include "core/U_SingletonStringStore.h"

#include <cstddef>

class U_FilenameSet {
public:
    // Adds `name` (a set handle); false when it was in the set already.
    // Raises std::bad_alloc.
    bool insert(const U_FilenameString& name);
    // 1 when `name` is in the set, else 0 (the empty handle is never in it).
    std::size_t count(const U_FilenameString& name) const;
    std::size_t size() const { return m_table.size(); }
    bool empty() const { return m_table.size() == 0; }
    // Empties the set and lets go of its table.
    void clear() { m_table.clear(); }

private:
    struct Slot {
        const U_StoredString* entry;
    };
    U_EntryTable<Slot> m_table;
};

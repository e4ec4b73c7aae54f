#pragma once
// The files an import has met, by their full path's entry in the file-name
// store: each file is looked up by its name once in the run. A record of 16
// bytes per file and a slot of 4 in an open-addressed table (a run meets one
// file per reported file), not a hash node.

#include "core/U_EntryTable.h"
#include "core/U_PlaceTable.h"
#include "core/U_SingletonStringStore.h"
#include "driver/database/FileTable.h"

#include <cstdint>

class MetFileIndex {
public:
    // A file as met: its record in the run's file table, and whether the
    // name it was met by holds bytes its text encoding cannot carry.
    struct Met {
        FileTable::value_type* record;
        bool undecodable;
    };

    // The file met by `fullPath`; a null record when it was not met yet.
    Met find(const U_StoredString* fullPath) const;
    // Notes that `fullPath` met `met` (a record, not null); requires that it
    // was not met before. Raises std::bad_alloc.
    void add(const U_StoredString* fullPath, Met met);

private:
    struct Seen {
        const U_StoredString* entry;  // the full path's
        // The record's address; its lowest bit is the undecodable flag.
        std::uintptr_t record;
    };
    struct EntryOf {
        const U_StoredString* operator()(const Seen& seen) const { return seen.entry; }
    };
    struct SameEntry {
        bool operator()(const U_StoredString* a, const U_StoredString* b) const { return a == b; }
    };
    U_PlaceTable<Seen, EntryOf, U_EntryHash, SameEntry> m_table;
};

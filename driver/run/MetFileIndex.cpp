/*
 * Packs each met file's record address and its undecodable flag into one word, keyed by the
 * address of the full path's store entry.
 */
#include "driver/run/MetFileIndex.h"

static_assert(alignof(FileTable::value_type) > 1, "a record's address leaves its lowest bit free");

MetFileIndex::Met MetFileIndex::find(const U_StoredString* fullPath) const
{
    const Seen* seen = m_table.find(fullPath);
    if (seen == nullptr)
        return Met{nullptr, false};
    // Masking off the low bit recovers the record's address, and that bit gives the undecodable
    // flag.
    return Met{reinterpret_cast<FileTable::value_type*>(seen->record & ~std::uintptr_t(1)), (seen->record & 1) != 0};
}

void MetFileIndex::add(const U_StoredString* fullPath, Met met)
{
    m_table.findOrAdd(fullPath, Seen{fullPath, reinterpret_cast<std::uintptr_t>(met.record) | (met.undecodable ? 1 : 0)});
}

#include "driver/run/MetFileIndex.h"

static_assert(alignof(FileTable::value_type) > 1, "a record's address leaves its lowest bit free");

MetFileIndex::Met MetFileIndex::find(const U_StoredString* fullPath) const
{
    const Slot* slot = m_table.find(fullPath);
    if (slot == nullptr)
        return Met{nullptr, false};
    return Met{reinterpret_cast<FileTable::value_type*>(slot->record & ~std::uintptr_t(1)), (slot->record & 1) != 0};
}

void MetFileIndex::add(const U_StoredString* fullPath, Met met)
{
    bool added = false;
    m_table.insert(fullPath, added).record =
        reinterpret_cast<std::uintptr_t>(met.record) | (met.undecodable ? 1 : 0);
}

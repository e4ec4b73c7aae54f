#include "driver/run/MetFileIndex.h"

static_assert(alignof(FileTable::value_type) > 1, "a record's address leaves its lowest bit free");

std::size_t MetFileIndex::slotOf(const U_StoredString* fullPath) const
{
    // Addresses share their low bits, which the table takes: mixed down.
    std::uint64_t hash = reinterpret_cast<std::uintptr_t>(fullPath);
    hash *= 0x9e3779b97f4a7c15ull;
    hash ^= hash >> 29;
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = static_cast<std::size_t>(hash) & mask;
    while (m_slots[i].fullPath != nullptr && m_slots[i].fullPath != fullPath) i = (i + 1) & mask;
    return i;
}

void MetFileIndex::grow()
{
    std::vector<Slot> old(m_slots.empty() ? 64 : 2 * m_slots.size(), Slot{nullptr, 0});
    old.swap(m_slots);
    for (const Slot& slot : old)
        if (slot.fullPath != nullptr) m_slots[slotOf(slot.fullPath)] = slot;
}

MetFileIndex::Met MetFileIndex::find(const U_StoredString* fullPath) const
{
    if (m_slots.empty())
        return Met{nullptr, false};
    const Slot& slot = m_slots[slotOf(fullPath)];
    if (slot.fullPath == nullptr)
        return Met{nullptr, false};
    return Met{reinterpret_cast<FileTable::value_type*>(slot.record & ~std::uintptr_t(1)), (slot.record & 1) != 0};
}

void MetFileIndex::add(const U_StoredString* fullPath, Met met)
{
    if (4 * (m_size + 1) > 3 * m_slots.size())
        grow();
    m_slots[slotOf(fullPath)] =
        Slot{fullPath, reinterpret_cast<std::uintptr_t>(met.record) | (met.undecodable ? 1 : 0)};
    ++m_size;
}

#include "core/U_FilenameSet.h"

#include <cstdint>

std::size_t U_FilenameSet::slotOf(const U_StoredString* entry) const
{
    // Entries are addresses: their low bits are alike, so they are mixed first.
    std::uint64_t hash = reinterpret_cast<std::uintptr_t>(entry);
    hash *= 0x9e3779b97f4a7c15ull;
    hash ^= hash >> 29;
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = static_cast<std::size_t>(hash) & mask;
    while (m_slots[i] != nullptr && m_slots[i] != entry) i = (i + 1) & mask;
    return i;
}

void U_FilenameSet::grow()
{
    std::vector<const U_StoredString*> old(m_slots.empty() ? 16 : 2 * m_slots.size(), nullptr);
    old.swap(m_slots);
    for (const U_StoredString* entry : old)
        if (entry != nullptr) m_slots[slotOf(entry)] = entry;
}

bool U_FilenameSet::insert(const U_FilenameString& name)
{
    if (4 * (m_size + 1) > 3 * m_slots.size()) grow();
    const std::size_t i = slotOf(name.entry());
    if (m_slots[i] != nullptr) return false;
    m_slots[i] = name.entry();
    ++m_size;
    return true;
}

std::size_t U_FilenameSet::count(const U_FilenameString& name) const
{
    if (m_slots.empty() || !name.isSet()) return 0;
    return m_slots[slotOf(name.entry())] != nullptr ? 1 : 0;
}

void U_FilenameSet::clear()
{
    std::vector<const U_StoredString*>().swap(m_slots);
    m_size = 0;
}

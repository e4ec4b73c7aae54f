#include "diagnostics/LocationIndexTable.h"

#include <functional>

std::size_t LocationIndexTable::slotOf(const U_LocationData* location) const
{
    // The capacity is a power of two; the pointer's low bits are alignment.
    const std::size_t hash = std::hash<const void*>()(location) * 0x9E3779B97F4A7C15ull;
    return (hash >> 17) & (m_slots.size() - 1);
}

bool LocationIndexTable::find(const U_LocationHandle& location, std::uint32_t& index) const
{
    if (m_slots.empty())
        return false;
    for (std::size_t slot = slotOf(location.get());; slot = (slot + 1) & (m_slots.size() - 1)) {
        const std::uint32_t held = m_slots[slot];
        if (held == empty)
            return false;
        if (m_locations[held].get() == location.get()) {
            index = held;
            return true;
        }
    }
}

std::uint32_t LocationIndexTable::add(const U_LocationHandle& location)
{
    // At most three quarters full, so that a search ends soon.
    if ((m_locations.size() + 1) * 4 > m_slots.size() * 3)
        grow();
    const std::uint32_t index = static_cast<std::uint32_t>(m_locations.size());
    m_locations.push_back(location);
    std::size_t slot = slotOf(location.get());
    while (m_slots[slot] != empty) slot = (slot + 1) & (m_slots.size() - 1);
    m_slots[slot] = index;
    return index;
}

void LocationIndexTable::grow()
{
    std::size_t capacity = m_slots.empty() ? 64 : m_slots.size() * 2;
    while ((m_locations.size() + 1) * 4 > capacity * 3) capacity *= 2;
    // The slots are rebuilt from the locations: the old ones go first, so
    // that both are never held at once.
    std::vector<std::uint32_t>().swap(m_slots);
    m_slots.assign(capacity, empty);
    for (std::uint32_t index = 0; index < m_locations.size(); ++index) {
        std::size_t slot = slotOf(m_locations[index].get());
        while (m_slots[slot] != empty) slot = (slot + 1) & (m_slots.size() - 1);
        m_slots[slot] = index;
    }
}

#include "diagnostics/LocationIndexTable.h"

#include "core/U_Hash.h"

#include <algorithm>
#include <cstdint>

std::size_t LocationIndexTable::slotOf(const U_LocationData* location) const
{
    // The capacity is a power of two; the pointer's low bits are alignment.
    // One multiplication, not the tables' full mix (slotHome): a block's
    // locations are made one after another, and the middle bits of their
    // products spread such runs as well, at a third fewer instructions per
    // lookup and shorter probes.
    const std::uint64_t hash = reinterpret_cast<std::uintptr_t>(location) * goldenRatio64;
    return static_cast<std::size_t>(hash >> 17) & (m_slots.size() - 1);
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
            index = m_indices[held];
            return true;
        }
    }
}

std::uint32_t LocationIndexTable::add(const U_LocationHandle& location)
{
    // Sweeping each time the held locations have grown by half costs O(1)
    // per location added, spread out.
    if (m_locations.size() >= m_sweepAt)
        sweep();
    // At most three quarters full, so that a search ends soon.
    if ((m_locations.size() + 1) * 4 > m_slots.size() * 3)
        rebuild(m_locations.size() + 1);
    // Room first, so that neither push below can fail halfway; grown by
    // half at a time (a reserve of one more would copy every location on
    // every add).
    if (m_locations.size() == m_locations.capacity())
        m_locations.reserve(m_locations.size() + m_locations.size() / 2 + 16);
    if (m_indices.size() == m_indices.capacity())
        m_indices.reserve(m_indices.size() + m_indices.size() / 2 + 16);
    const std::uint32_t position = static_cast<std::uint32_t>(m_locations.size());
    m_locations.push_back(location);
    m_indices.push_back(m_next);
    std::size_t slot = slotOf(location.get());
    while (m_slots[slot] != empty) slot = (slot + 1) & (m_slots.size() - 1);
    m_slots[slot] = position;
    return m_next++;
}

void LocationIndexTable::sweep()
{
    // One pass in index order. Releasing a location lets go of its context
    // locations, which were numbered after it unless they already had an
    // index: most of those are then found alone in the same pass; the
    // others wait for the next sweep.
    std::size_t kept = 0;
    for (std::size_t position = 0; position < m_locations.size(); ++position) {
        if (m_locations[position]->refCount() == 1) {
            m_locations[position].reset();
            continue;
        }
        if (kept != position) {
            m_locations[kept] = std::move(m_locations[position]);
            m_indices[kept] = m_indices[position];
        }
        ++kept;
    }
    m_locations.resize(kept);
    m_indices.resize(kept);
    m_sweepAt = std::max(minimumSweep, kept + kept / 2);
    // The forgotten addresses go from the hash now, before any of them can
    // be taken by a new location. Vectors far larger than needed until the
    // next sweep give their memory back.
    if (m_locations.capacity() > 2 * m_sweepAt) {
        m_locations.shrink_to_fit();
        m_indices.shrink_to_fit();
    }
    rebuild(m_sweepAt + 1);
}

void LocationIndexTable::rebuild(std::size_t count)
{
    std::size_t capacity = 64;
    while (count * 4 > capacity * 3) capacity *= 2;
    // The old slots go first, so that both are never held at once.
    std::vector<std::uint32_t>().swap(m_slots);
    m_slots.assign(capacity, empty);
    for (std::uint32_t position = 0; position < m_locations.size(); ++position) {
        std::size_t slot = slotOf(m_locations[position].get());
        while (m_slots[slot] != empty) slot = (slot + 1) & (m_slots.size() - 1);
        m_slots[slot] = position;
    }
}

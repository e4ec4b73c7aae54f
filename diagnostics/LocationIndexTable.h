#pragma once
// The numbering of the locations of one block of the diagnostics file: each
// location object gets the next index when it is first written, and is
// found again by its identity. A block may number millions of locations
// (one per diagnostic written back), so the table is compact: the
// locations in index order (which keeps them alive) and an open-addressing
// hash of their indices, about 16 bytes per location in all.

#include "diagnostics/U_LocationData.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class LocationIndexTable {
public:
    // The index of `location`, true when it has one; false otherwise.
    bool find(const U_LocationHandle& location, std::uint32_t& index) const;
    // Gives `location` (which has none yet) the next index and returns it.
    std::uint32_t add(const U_LocationHandle& location);
    std::size_t size() const { return m_locations.size(); }

private:
    static constexpr std::uint32_t empty = 0xFFFFFFFFu;
    std::size_t slotOf(const U_LocationData* location) const;
    void grow();

    std::vector<U_LocationHandle> m_locations;
    std::vector<std::uint32_t> m_slots;  // indices into m_locations, or `empty`
};

#pragma once
// The numbering of the locations of one block of the diagnostics file: each
// location object gets the next index when it is first written, and is
// found again by its identity. A block may number millions of locations
// (one per diagnostic written back), so the table is compact: the held
// locations with their indices (about 12 bytes each) and an open-addressing
// hash of their positions.
//
// The table holds each location it numbered, so that no new object can take
// a numbered one's address while the table still knows it. A location that
// only the table holds any more can never be written again in this block
// (nobody else can hand it over), so now and then the table lets such
// locations go and forgets their addresses at once. Indices are never
// reused, and those of the locations kept do not change.

#include "diagnostics/U_LocationData.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class LocationIndexTable {
public:
    // The index of `location`, true when it has one; false otherwise.
    bool find(const U_LocationHandle& location, std::uint32_t& index) const;
    // Gives `location` (which has none yet) the next index and returns it.
    // May first let go of the locations only the table holds. Raises
    // std::bad_alloc when no memory is left; the locations numbered so far
    // may then no longer be found (the block cannot be finished anyway).
    std::uint32_t add(const U_LocationHandle& location);
    // The number of indices handed out.
    std::size_t size() const { return m_next; }
    // The number of locations the table holds at the moment.
    std::size_t held() const { return m_locations.size(); }

private:
    static constexpr std::uint32_t empty = 0xFFFFFFFFu;
    std::size_t slotOf(const U_LocationData* location) const;
    // Lets go of the locations only the table holds, keeping the others'
    // indices, and rebuilds the hash for the ones left.
    void sweep();
    // A hash with room for `count` locations, filled from m_locations.
    void rebuild(std::size_t count);

    std::vector<U_LocationHandle> m_locations;
    std::vector<std::uint32_t> m_indices;  // the index of m_locations[i]
    std::vector<std::uint32_t> m_slots;    // positions in m_locations, or `empty`
    std::uint32_t m_next = 0;
    std::size_t m_sweepAt = minimumSweep;  // held locations at the next sweep
    static constexpr std::size_t minimumSweep = 64;
};

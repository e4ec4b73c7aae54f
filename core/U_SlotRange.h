#pragma once
// How the open-addressed tables of the run (one slot per file or name) size
// themselves and place a hash: a table grows by a quarter when it would pass
// three quarters full, so it stays between three fifths and three quarters
// full (doubling would leave it between three eighths and three quarters, and a
// run's memory per file would jump with where its file count falls against
// the powers of two). A hash is mixed and then scaled to the table's size.

#include <cstddef>
#include <cstdint>

// The slot where a key of `hash` is looked for first in a table of `slots`
// slots (at least one). Every bit of the hash plays a part.
inline std::size_t slotHome(std::size_t hash, std::size_t slots)
{
    const std::uint64_t mixed = std::uint64_t(hash) * 0x9e3779b97f4a7c15ull;
    return static_cast<std::size_t>((static_cast<unsigned __int128>(mixed ^ (mixed >> 32)) * slots) >> 64);
}

// The slot after `slot` in a table of `slots` slots, wrapping at the end.
inline std::size_t nextSlot(std::size_t slot, std::size_t slots)
{
    return slot + 1 == slots ? 0 : slot + 1;
}

// Whether a table of `slots` slots that holds `count` entries must grow
// before it takes one more.
inline bool slotsFull(std::size_t count, std::size_t slots)
{
    return 4 * (count + 1) > 3 * slots;
}

// The size a table of `slots` slots grows to (`least` for a new table).
inline std::size_t grownSlots(std::size_t slots, std::size_t least)
{
    return slots == 0 ? least : slots + slots / 4;
}

#pragma once
// How the open-addressed tables of the run (one slot per file or name) size
// themselves and place a hash: a table grows by a quarter when it would pass
// three quarters full, so it stays between three fifths and three quarters
// full (doubling would leave it between three eighths and three quarters, and a
// run's memory per file would jump with where its file count falls against
// the powers of two). A hash is mixed once, here, and then scaled to the
// table's size.

#include "core/U_Hash.h"

#include <cstddef>
#include <cstdint>

// The high 64 bits of the 128-bit product of `a` and `b`, from four
// products of 32-bit halves: for targets without a 128-bit integer, and for
// the tests that hold it to the one they have. Never fails.
constexpr std::uint64_t productHighByHalves(std::uint64_t a, std::uint64_t b)
{
    const std::uint64_t aLow = a & 0xffffffffu, aHigh = a >> 32;
    const std::uint64_t bLow = b & 0xffffffffu, bHigh = b >> 32;
    const std::uint64_t low = aLow * bLow;
    const std::uint64_t middle1 = aHigh * bLow + (low >> 32);
    const std::uint64_t middle2 = aLow * bHigh + (middle1 & 0xffffffffu);
    return aHigh * bHigh + (middle1 >> 32) + (middle2 >> 32);
}

// The high 64 bits of the 128-bit product of `a` and `b`. Never fails.
constexpr std::uint64_t productHigh(std::uint64_t a, std::uint64_t b)
{
#ifdef __SIZEOF_INT128__
    return static_cast<std::uint64_t>((static_cast<unsigned __int128>(a) * b) >> 64);
#else
    return productHighByHalves(a, b);
#endif
}

// The slot where a key of the raw hash `hash` is looked for first in a table
// of `slots` slots (at least one). Every bit of the hash plays a part.
inline std::size_t slotHome(std::uint64_t hash, std::size_t slots)
{
    return static_cast<std::size_t>(productHigh(mixHash(hash), slots));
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

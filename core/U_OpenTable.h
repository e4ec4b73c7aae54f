#pragma once
// The one open-addressed table of the run's tables that hold a slot per file
// or name: slots in pages (U_SlotPages), a key looked for from the slot its
// hash places it at (slotHome) onwards, and growth by a quarter before one
// more entry would pass three quarters full (U_SlotRange.h). What a slot
// holds is the caller's: the key itself, or the key's place elsewhere; the
// caller says which held slot is a key's and what a held slot's hash is.

#include "core/U_SlotPages.h"
#include "core/U_SlotRange.h"

#include <cstddef>
#include <cstdint>

// Empty slots of a table whose slots are numbers: 0.
struct U_ZeroSlotIsEmpty {
    template <class Slot>
    bool operator()(const Slot& slot) const
    {
        return slot == 0;
    }
};

// `Empty()(slot)` tells an empty slot; a value-initialised Slot is empty.
// A new table takes `least` slots.
template <class Slot, std::size_t least, class Empty = U_ZeroSlotIsEmpty>
class U_OpenTable {
public:
    // The slots held (not empty).
    std::size_t size() const { return m_held; }

    // The held slot that `isKey(slot)` accepts, looked for from `hash`, or
    // null when there is none. Never fails.
    template <class IsKey>
    const Slot* find(std::uint64_t hash, IsKey isKey) const
    {
        if (m_slots.empty())
            return nullptr;
        const Slot& slot = m_slots[slotOf(m_slots, hash, isKey)];
        return Empty()(slot) ? nullptr : &slot;
    }

    // The held slot that `isKey(slot)` accepts, looked for from `hash`; when
    // there is none, the empty slot where the key goes, which the caller
    // fills and then counts with held(). The table first grows when one more
    // slot held would pass three quarters; `hashOf(slot)` gives the hash of
    // a held slot. Raises std::bad_alloc (the table is as it was then).
    template <class IsKey, class HashOf>
    Slot& findOrPlace(std::uint64_t hash, IsKey isKey, HashOf hashOf)
    {
        if (slotsFull(m_held, m_slots.size()))
            grow(hashOf);
        return m_slots[slotOf(m_slots, hash, isKey)];
    }
    // Counts the empty slot findOrPlace gave as held, once it is filled.
    void held() { ++m_held; }

    // Empties the table and lets go of its slots.
    void clear()
    {
        U_SlotPages<Slot>().swap(m_slots);
        m_held = 0;
    }

private:
    // The slot of `slots` that `isKey` accepts, or the empty slot where the
    // probe from `hash` ends; requires slots.
    template <class IsKey>
    static std::size_t slotOf(const U_SlotPages<Slot>& slots, std::uint64_t hash, IsKey isKey)
    {
        const std::size_t size = slots.size();
        std::size_t i = slotHome(hash, size);
        while (!Empty()(slots[i]) && !isKey(slots[i])) i = nextSlot(i, size);
        return i;
    }

    // Grows the table by a quarter (at least `least` slots) and places every
    // held slot again; the old slots go once all are placed.
    template <class HashOf>
    void grow(HashOf hashOf)
    {
        U_SlotPages<Slot> slots(grownSlots(m_slots.size(), least));
        for (std::size_t n = 0; n < m_slots.size(); ++n)
            if (!Empty()(m_slots[n]))
                slots[slotOf(slots, hashOf(m_slots[n]), [](const Slot&) { return false; })] = m_slots[n];
        m_slots.swap(slots);
    }

    U_SlotPages<Slot> m_slots;
    std::size_t m_held = 0;
};

#include "core/U_SlotPages.h"
#include "core/U_SlotRange.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// Sizes around the edges of a page: every slot starts empty and keeps what
// is written to it, apart from its neighbours on either side of a page edge.
TEST(SlotPages, EverySlotIsItsOwnAcrossPageEdges)
{
    const std::size_t perPage = 64 * 1024 / sizeof(std::uint32_t);
    for (const std::size_t count : {std::size_t(0), std::size_t(1), perPage - 1, perPage, perPage + 1, 3 * perPage + 7}) {
        SCOPED_TRACE(count);
        U_SlotPages<std::uint32_t> slots(count);
        ASSERT_EQ(slots.size(), count);
        EXPECT_EQ(slots.empty(), count == 0);
        for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(slots[i], 0u) << i;
        for (std::size_t i = 0; i < count; ++i) slots[i] = std::uint32_t(i * 2654435761u);
        for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(slots[i], std::uint32_t(i * 2654435761u)) << i;

        U_SlotPages<std::uint32_t> other(5);
        other[4] = 9;
        other.swap(slots);
        EXPECT_EQ(slots.size(), 5u);
        EXPECT_EQ(slots[4], 9u);
        EXPECT_EQ(other.size(), count);
        if (count > 0) {
            EXPECT_EQ(other[count - 1], std::uint32_t((count - 1) * 2654435761u));
        }
    }
}

// A table grows by a quarter and stays between three fifths and three
// quarters full; every hash lands inside the table, small hashes spread.
TEST(SlotRange, GrowthKeepsTablesBetweenThreeFifthsAndThreeQuartersFull)
{
    std::size_t slots = 0;
    for (std::size_t count = 0; count < 200000; ++count) {
        if (slotsFull(count, slots)) {
            slots = grownSlots(slots, 64);
            if (count > 1000) {
                ASSERT_GE(5 * (count + 1), 3 * slots) << count;
            }
        }
        ASSERT_LE(4 * (count + 1), 3 * slots) << count;
    }
    std::vector<int> hits(97, 0);
    for (std::size_t hash = 0; hash < 97 * 50; ++hash) {
        const std::size_t home = slotHome(hash, hits.size());
        ASSERT_LT(home, hits.size());
        ++hits[home];
    }
    for (const int n : hits) EXPECT_GT(n, 10);
    EXPECT_EQ(nextSlot(96, 97), 0u);
    EXPECT_EQ(nextSlot(3, 97), 4u);
}

} // namespace

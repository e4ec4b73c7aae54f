// The writer's numbering of locations: by object identity, in the order
// first written, across the table's growth.

#include "diagnostics/LocationIndexTable.h"

#include <gtest/gtest.h>

#include <vector>

TEST(LocationIndexTable, NumbersLocationsByIdentityInTheOrderFirstAdded)
{
    const U_Filename file = makeFileIdentity("/src/a.c");
    std::vector<U_LocationHandle> locations;
    // Enough to grow the table many times; equal positions are distinct
    // objects and get indices of their own.
    for (std::uint32_t i = 0; i < 50000; ++i) locations.push_back(createLocation(file, 1 + i % 7, 2));

    LocationIndexTable table;
    std::uint32_t index = 0;
    for (std::uint32_t i = 0; i < locations.size(); ++i) {
        ASSERT_FALSE(table.find(locations[i], index)) << i;
        ASSERT_EQ(table.add(locations[i]), i);
    }
    EXPECT_EQ(table.size(), locations.size());
    for (std::uint32_t i = 0; i < locations.size(); i += 7) {
        ASSERT_TRUE(table.find(locations[i], index)) << i;
        EXPECT_EQ(index, i);
    }
    EXPECT_FALSE(table.find(createLocation(file, 1, 2), index));
}

// The table holds the locations: they stay alive, so no later object can
// take a numbered one's address and be mistaken for it.
TEST(LocationIndexTable, KeepsItsLocationsAlive)
{
    LocationIndexTable table;
    U_LocationData* first = nullptr;
    {
        U_LocationHandle location = createLocation(makeFileIdentity("/src/b.c"), 3, 4);
        first = location.get();
        table.add(location);
    }
    U_LocationHandle again(first);
    std::uint32_t index = 9;
    EXPECT_TRUE(table.find(again, index));
    EXPECT_EQ(index, 0u);
}

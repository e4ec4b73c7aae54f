// The writer's numbering of locations: by object identity, in the order
// first written, across the table's growth; locations nobody else holds are
// let go while the block goes on, without changing any index.

#include "diagnostics/LocationIndexTable.h"
#include "diagnostics/ReadArena.h"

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

// The table holds the locations it numbered: while nothing else has been
// added, a numbered one stays alive even when its writer let it go.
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

// As the write-back does: each location is written once and dropped by its
// writer. The table lets them go as it goes, so their arena chunks come back
// before the block ends; every tenth one, still held elsewhere, keeps its
// index.
TEST(LocationIndexTable, LetsGoOfLocationsOnlyItHoldsAndKeepsTheOthersIndices)
{
    const U_Filename file = makeFileIdentity("/src/c.c");
    const std::size_t chunksBefore = ReadArena::chunkCount();
    LocationIndexTable table;
    std::vector<U_LocationHandle> kept;
    const std::uint32_t count = 300000; // about ten chunks of locations
    {
        ReadArena::Scope scope;
        for (std::uint32_t i = 0; i < count; ++i) {
            U_LocationHandle location = createLocation(file, i + 1, 1);
            ASSERT_EQ(table.add(location), i);
            if (i % 10 == 0) kept.push_back(location);
        }
        // The kept ones hold their chunks: look at the memory without them.
        EXPECT_EQ(table.size(), count);
        EXPECT_LE(table.held(), kept.size() + kept.size() / 2 + 64);
        EXPECT_GE(table.held(), kept.size());
        std::uint32_t index = 0;
        for (std::size_t k = 0; k < kept.size(); ++k) {
            ASSERT_TRUE(table.find(kept[k], index)) << k;
            ASSERT_EQ(index, k * 10);
        }
    }
    kept.clear();
    // Added after the holders let go: the next sweep releases the rest.
    {
        ReadArena::Scope scope;
        for (std::uint32_t i = 0; i < count; ++i) ASSERT_EQ(table.add(createLocation(file, 1, 1)), count + i);
        EXPECT_LE(table.held(), 64u + 64u / 2);
        // Only the chunk being filled is left.
        EXPECT_LE(ReadArena::chunkCount(), chunksBefore + 1);
    }
    EXPECT_EQ(table.size(), 2u * count);
}

// A context location shared by many numbered locations stays numbered (and
// alive) while any of them lives, though its writer dropped it; with the
// last of them it goes too. Its own context location (never numbered) shows
// when: the test alone holds that one at the end.
TEST(LocationIndexTable, KeepsContextLocationsNumberedWhileTheirChildrenLive)
{
    const U_Filename file = makeFileIdentity("/src/d.c");
    const U_LocationHandle grandparent = createLocation(makeFileIdentity("/src/d0.h"), 3, 1);
    LocationIndexTable table;
    std::uint32_t parentIndex = 0;
    std::vector<U_LocationHandle> children;
    {
        U_LocationHandle parent = createLocationWithInclLoc(grandparent, makeFileIdentity("/src/d.h"), 7, 1);
        for (std::uint32_t i = 0; i < 10; ++i) {
            children.push_back(createLocationWithInclLoc(parent, file, i + 1, 1));
            table.add(children.back());
            if (i == 0) parentIndex = table.add(parent);
        }
    }
    // Many sweeps with the parent held only by its children and the table.
    for (std::uint32_t i = 0; i < 10000; ++i) table.add(createLocation(file, 1, 1));
    std::uint32_t index = 0;
    {
        const U_LocationHandle parent = locationInclLoc(children[0]);
        ASSERT_TRUE(table.find(parent, index));
        EXPECT_EQ(index, parentIndex);
        EXPECT_EQ(parent->refCount(), 1u + children.size() + 1u); // ours, the children's, the table's
    }
    for (std::uint32_t i = 0; i < children.size(); ++i) {
        ASSERT_TRUE(table.find(children[i], index));
        EXPECT_EQ(index, i == 0 ? 0u : i + 1);
    }
    EXPECT_EQ(grandparent->refCount(), 2u);

    // Once the children are gone the table holds the parent alone, and
    // lets go of it at a later sweep.
    children.clear();
    for (std::uint32_t i = 0; i < 1000; ++i) table.add(createLocation(file, 1, 1));
    EXPECT_EQ(grandparent->refCount(), 1u);
    EXPECT_FALSE(table.find(grandparent, index));
}

// A location let go of is forgotten at once: a new location at its address
// (the heap hands freed blocks out again) gets an index of its own.
TEST(LocationIndexTable, NeverFindsANewLocationAtAReleasedOnesAddress)
{
    const U_Filename file = makeFileIdentity("/src/e.c");
    LocationIndexTable table;
    std::vector<const U_LocationData*> released;
    std::uint32_t index = 0;
    for (std::uint32_t i = 0; i < 1000; ++i) {
        U_LocationHandle location = createLocation(file, i + 1, 1);
        released.push_back(location.get());
        ASSERT_FALSE(table.find(location, index)) << i;
        ASSERT_EQ(table.add(location), i);
    }
    std::vector<U_LocationHandle> fresh;
    std::size_t reused = 0;
    for (std::uint32_t i = 0; i < 5000; ++i) {
        fresh.push_back(createLocation(file, 1, 1));
        for (const U_LocationData* old : released) reused += fresh.back().get() == old;
        ASSERT_FALSE(table.find(fresh.back(), index)) << i;
        ASSERT_EQ(table.add(fresh.back()), 1000u + i);
    }
    for (std::uint32_t i = 0; i < fresh.size(); ++i) {
        ASSERT_TRUE(table.find(fresh[i], index));
        ASSERT_EQ(index, 1000u + i);
    }
    // A heap that never hands an address out again (a sanitizer's
    // quarantine) cannot show the reuse; the numbering above still held.
    if (reused == 0) GTEST_SKIP() << "no address was reused";
}

/*
 * Tests U_FilenameSet as a set of interned filenames: membership follows the filename store's
 * equality, so names that differ only in ASCII letter case count as one member. The set also keeps
 * every member as it grows, and it empties on clear.
 */
#include "core/U_FilenameSet.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(FilenameSet, OneMemberPerStoreEntry)
{
    U_FilenameSet set;
    EXPECT_TRUE(set.empty());
    // A default-constructed name, which has no text, is not a member, either before or after other
    // names are inserted.
    EXPECT_EQ(set.count(U_FilenameString()), 0u);
    EXPECT_EQ(set.count(U_FilenameString("/set/a.c")), 0u);

    EXPECT_TRUE(set.insert(U_FilenameString("/set/a.c")));
    EXPECT_FALSE(set.insert(U_FilenameString("/set/a.c")));
    // One name under the store's rule, so one member.
    EXPECT_FALSE(set.insert(U_FilenameString("/SET/A.c")));
    EXPECT_EQ(set.count(U_FilenameString("/set/A.C")), 1u);
    EXPECT_EQ(set.count(U_FilenameString("/set/b.c")), 0u);
    EXPECT_EQ(set.count(U_FilenameString()), 0u);
    EXPECT_EQ(set.size(), 1u);
}

TEST(FilenameSet, KeepsEveryMemberAcrossGrowthAndLetsGoOnClear)
{
    U_FilenameSet set;
    const int count = 5000;
    // Inserts 5000 distinct names; each insert must report a new member, and all of them must
    // still be found afterwards.
    for (int i = 0; i < count; ++i) EXPECT_TRUE(set.insert(U_FilenameString("/grow/f" + std::to_string(i) + ".c")));
    EXPECT_EQ(set.size(), static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(set.count(U_FilenameString("/grow/f" + std::to_string(i) + ".c")), 1u);
        EXPECT_EQ(set.count(U_FilenameString("/grow/g" + std::to_string(i) + ".c")), 0u);
    }
    EXPECT_FALSE(set.insert(U_FilenameString("/grow/f4999.c")));

    set.clear();
    EXPECT_TRUE(set.empty());
    EXPECT_EQ(set.count(U_FilenameString("/grow/f0.c")), 0u);
    EXPECT_TRUE(set.insert(U_FilenameString("/grow/f0.c")));
    EXPECT_EQ(set.size(), 1u);
}

} // namespace

#include "core/U_OpenTable.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// A slot that holds its key and a value beside it; key 0 is no key.
struct Slot {
    int key;
    int value;
};
struct NoKey {
    bool operator()(const Slot& slot) const { return slot.key == 0; }
};
using Table = U_OpenTable<Slot, 16, NoKey>;

struct IsKey {
    int key;
    bool operator()(const Slot& slot) const { return slot.key == key; }
};

// Adds `key` with `value` unless it is held; true when it was added.
bool add(Table& table, int key, int value, std::uint64_t (*hashOf)(int))
{
    Slot& slot = table.findOrPlace(hashOf(key), IsKey{key}, [hashOf](const Slot& held) { return hashOf(held.key); });
    if (slot.key != 0)
        return false;
    slot = Slot{key, value};
    table.held();
    return true;
}

std::uint64_t oneHash(int)
{
    return 12345;
}
std::uint64_t fewHashes(int key)
{
    return std::uint64_t(key % 5);
}
std::uint64_t ownHash(int key)
{
    return std::uint64_t(key);
}

// Through many growths every key is found with its value, a key not held is
// not found, and a key held is not added again: with every key on one chain
// (which wraps past the end of the table), on a few, and each on its own.
TEST(OpenTable, FindsEveryKeyAcrossGrowthWhateverItsChain)
{
    for (auto* hashOf : {oneHash, fewHashes, ownHash}) {
        Table table;
        EXPECT_EQ(table.find(hashOf(1), IsKey{1}), nullptr);
        const int count = hashOf == oneHash ? 300 : 5000;
        for (int key = 1; key <= count; ++key) ASSERT_TRUE(add(table, key, -key, hashOf)) << key;
        EXPECT_EQ(table.size(), std::size_t(count));
        for (int key = 1; key <= count; ++key) {
            const Slot* slot = table.find(hashOf(key), IsKey{key});
            ASSERT_NE(slot, nullptr) << key;
            EXPECT_EQ(slot->value, -key);
            EXPECT_FALSE(add(table, key, 0, hashOf)) << key;
            EXPECT_EQ(table.find(hashOf(-key), IsKey{-key}), nullptr) << key;
        }
        EXPECT_EQ(table.size(), std::size_t(count));

        table.clear();
        EXPECT_EQ(table.size(), 0u);
        EXPECT_EQ(table.find(hashOf(1), IsKey{1}), nullptr);
        EXPECT_TRUE(add(table, 1, 10, hashOf));
        EXPECT_EQ(table.find(hashOf(1), IsKey{1})->value, 10);
    }
}

} // namespace

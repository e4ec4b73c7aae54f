#include "core/U_PlaceTable.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// A record that refuses to be made from a negative value.
struct Record {
    Record(int key, std::string text) : key(key), text(std::move(text))
    {
        if (key < 0)
            throw std::runtime_error("refused");
    }
    int key;
    std::string text;
};
struct KeyOf {
    int operator()(const Record& record) const { return record.key; }
};
// Every key in one of few chains: the probing past other keys is exercised.
struct FewHashes {
    std::size_t operator()(int key) const { return std::size_t(key % 7); }
};
struct SameKey {
    bool operator()(int a, int b) const { return a == b; }
};
using Table = U_PlaceTable<Record, KeyOf, FewHashes, SameKey>;

// Past several growths every record is found again at the address it was
// given, with what it was made from, and the walk gives them in the order
// they were added.
TEST(PlaceTable, RecordsStayWhereTheyWereAddedAndAreFoundAgain)
{
    Table table;
    std::vector<Record*> added;
    for (int key = 0; key < 2000; ++key) {
        const auto [record, isNew] = table.findOrAdd(key, key, std::to_string(key));
        ASSERT_TRUE(isNew) << key;
        added.push_back(record);
    }
    ASSERT_EQ(table.size(), added.size());
    for (int key = 0; key < 2000; ++key) {
        const auto [record, isNew] = table.findOrAdd(key, key, std::string("again"));
        EXPECT_FALSE(isNew) << key;
        EXPECT_EQ(record, added[std::size_t(key)]) << key;
        EXPECT_EQ(record->text, std::to_string(key));
    }
    EXPECT_EQ(table.size(), added.size());
    int expected = 0;
    for (const Record& record : table) EXPECT_EQ(record.key, expected++);
    EXPECT_EQ(expected, 2000);
}

// A record that cannot be made leaves no trace: the key is still missing,
// and is added once it can be made.
TEST(PlaceTable, ARecordThatCannotBeMadeIsNotAdded)
{
    Table table;
    table.findOrAdd(7, 7, std::string("seven"));
    EXPECT_THROW(table.findOrAdd(-7, -7, std::string("refused")), std::runtime_error);
    EXPECT_EQ(table.size(), 1u);
    EXPECT_THROW(table.findOrAdd(-7, -7, std::string("refused")), std::runtime_error);
    EXPECT_EQ(table.size(), 1u);
    EXPECT_EQ(table.findOrAdd(7, 7, std::string()).first->text, "seven");
    const auto [record, isNew] = table.findOrAdd(14, 14, std::string("fourteen"));
    EXPECT_TRUE(isNew);
    EXPECT_EQ(record->text, "fourteen");
    EXPECT_EQ(table.size(), 2u);
}

}  // namespace

#include "core/U_SingletonStringStore.h"

#include <gtest/gtest.h>
#include <sstream>
#include <utility>
#include <string>
#include <vector>

namespace {

TEST(FilenameOrder, CompareTable)
{
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"a", "b", -1},
        {"z", "ab", -1},     // shorter first, not alphabetical
        {"ab", "abc", -1},
        {"ABC", "abc", 0},   // ASCII case ignored
        {"a_", "A_", 0},
        {"B", "a", 1},
        {"[", "a", -1},      // '[' (0x5b) is below 'a' (0x61); 'A'..'Z' would fold
        {"\xc4", "\xe4", -1}, // bytes above 127 are not folded
        {"\xff", "a", 1},    // and compare unsigned
        {"", "", 0},
        {"zz", "aaa", -1},   // any two-character name before any three-character one
        {"", "a", -1},
    };
    for (const Case& c : cases) {
        const int r = compareFilenames(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
        EXPECT_EQ(FilenameStringCompare()(c.a, c.b), c.sign < 0);
    }
}

// Long names sharing prefixes of every length, differing in one byte (by
// case only, or not) at every position: the order is the byte-by-byte one
// with A-Z read as a-z.
TEST(FilenameOrder, LongNamesAgainstByteModel)
{
    const auto model = [](const std::string& a, const std::string& b) {
        if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
        for (std::size_t i = 0; i < a.size(); ++i) {
            unsigned char ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
            if (ca >= 'A' && ca <= 'Z') ca = static_cast<unsigned char>(ca - 'A' + 'a');
            if (cb >= 'A' && cb <= 'Z') cb = static_cast<unsigned char>(cb - 'A' + 'a');
            if (ca != cb) return ca < cb ? -1 : 1;
        }
        return 0;
    };
    const std::string base = "/home/user/project/src/module/File_0123.c";
    const char replacements[] = {'A', 'z', '[', '`', '\x80', '\xff', '0', '_'};
    for (std::size_t at = 0; at < base.size(); ++at) {
        for (char replacement : replacements) {
            std::string other = base;
            other[at] = replacement;
            std::string upper = other;
            for (char& c : upper)
                if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            for (const std::string* b : {&other, &upper}) {
                const int expected = model(base, *b);
                const int r = compareFilenames(base, *b);
                EXPECT_EQ((r > 0) - (r < 0), expected) << base << " vs " << *b;
                const int back = compareFilenames(*b, base);
                EXPECT_EQ((back > 0) - (back < 0), -expected) << *b << " vs " << base;
            }
        }
    }
}

// The store finds names by hash: names it treats as one must hash alike,
// whatever the letter case of any of their bytes.
TEST(FilenameOrder, EqualNamesHashAlike)
{
    const std::string base = "/home/user/Project/src/Module/File_0123.c";
    for (std::size_t at = 0; at < base.size(); ++at) {
        std::string flipped = base;
        const char c = flipped[at];
        if (c >= 'a' && c <= 'z') flipped[at] = static_cast<char>(c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z') flipped[at] = static_cast<char>(c - 'A' + 'a');
        ASSERT_EQ(compareFilenames(base, flipped), 0) << flipped;
        EXPECT_EQ(FilenameStringHash()(base), FilenameStringHash()(flipped)) << flipped;
    }
    // Bytes above 127 are not folded: these are two names.
    EXPECT_NE(compareFilenames("/w/\xc4", "/w/\xe4"), 0);
}

// Every ASCII letter, as a whole name and inside one: the two cases compare
// equal, hash alike and intern to one entry. The bytes just outside the two
// ranges ('@' and '`', '[' and '{') are not letters: each is its own name.
TEST(FilenameOrder, EveryAsciiLetterInEitherCaseIsOneName)
{
    for (char lower = 'a'; lower <= 'z'; ++lower) {
        const char upper = static_cast<char>(lower - 'a' + 'A');
        for (const std::string& stem : {std::string(), std::string("/w/Lib/")}) {
            const std::string a = stem + lower + ".c", b = stem + upper + ".c";
            SCOPED_TRACE(b);
            EXPECT_EQ(compareFilenames(a, b), 0);
            EXPECT_EQ(compareFilenames(b, a), 0);
            EXPECT_FALSE(FilenameStringCompare()(a, b));
            EXPECT_FALSE(FilenameStringCompare()(b, a));
            EXPECT_EQ(FilenameStringHash()(a), FilenameStringHash()(b));
            const U_StoredString* entry = U_FilenameStore::instance().intern("/every/" + b);
            EXPECT_EQ(U_FilenameStore::instance().intern("/every/" + a), entry);
            EXPECT_EQ(entry->view(), "/every/" + b);
        }
    }
    for (const auto& [a, b] : {std::pair<char, char>{'@', '`'}, {'[', '{'}}) {
        const std::string one = std::string("/w/Lib/") + a, other = std::string("/w/Lib/") + b;
        EXPECT_LT(compareFilenames(one, other), 0) << one;
        EXPECT_NE(U_FilenameStore::instance().intern(one), U_FilenameStore::instance().intern(other)) << one;
    }
}

TEST(FilenameString, NamesEqualButForCaseShareTheFirstText)
{
    U_FilenameString first("Src/Main.C");
    U_FilenameString second("src/main.c");
    EXPECT_TRUE(first == second);
    EXPECT_EQ(second.str(), "Src/Main.C");
    U_FilenameString longer("src/main.cc");
    EXPECT_FALSE(first == longer);
}

TEST(FilenameString, InterningTwiceAddsOneEntry)
{
    const std::size_t before = U_FilenameStore::instance().size();
    U_FilenameString a(std::string("once/only.h"));
    U_FilenameString b("once/only.h");
    EXPECT_EQ(U_FilenameStore::instance().size(), before + 1);
    EXPECT_EQ(a.entry(), b.entry());
}

TEST(FilenameString, EmptyTextIsSetAndDiffersFromEmptyHandle)
{
    U_FilenameString none;
    U_FilenameString empty("");
    EXPECT_FALSE(none.isSet());
    EXPECT_TRUE(empty.isSet());
    EXPECT_FALSE(none == empty);
    std::ostringstream out;
    out << none << U_FilenameString("x/y");
    EXPECT_EQ(out.str(), "x/y");
}

TEST(FilenameString, HighBytesAreNotCaseFolded)
{
    EXPECT_FALSE(U_FilenameString("\xc4.c") == U_FilenameString("\xe4.c"));
}

TEST(FilenameString, StrStopsAtTheFirstNulByte)
{
    const std::string withNul("nul\0after", 9);
    U_FilenameString name(withNul);
    EXPECT_EQ(name.str(), "nul");
    EXPECT_STREQ(name.c_str(), "nul");
    // The whole text takes part in the comparison: another tail is another entry.
    EXPECT_FALSE(name == U_FilenameString(std::string("nul\0other", 9)));
    EXPECT_TRUE(name == U_FilenameString(std::string("NUL\0AFTER", 9)));
}

} // namespace

TEST(FilenameString, EntriesKeepTheirAddressesAndCaseVariantsAsTheStoreGrows)
{
    // Enough names to grow the store's table several times; each is asked
    // for again in other letter case once all are in.
    std::vector<const U_StoredString*> entries;
    std::vector<std::string> names;
    for (int i = 0; i < 5000; ++i) {
        names.push_back("/grow/Dir" + std::to_string(i % 37) + "/File_" + std::to_string(i) + ".c");
        entries.push_back(U_FilenameStore::instance().intern(names.back()));
    }
    const std::size_t size = U_FilenameStore::instance().size();
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::string upper = names[i];
        for (char& c : upper)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        ASSERT_EQ(U_FilenameStore::instance().intern(upper), entries[i]) << upper;
        ASSERT_EQ(entries[i]->view(), names[i]);
        // One more character is another name.
        ASSERT_NE(U_FilenameStore::instance().intern(names[i] + "x"), entries[i]);
    }
    EXPECT_EQ(U_FilenameStore::instance().size(), size + names.size());
}

TEST(FilenameString, NamesLongerThanABlockAndAcrossBlocksKeepTheirText)
{
    // Names of many lengths fill several blocks; one longer than a block
    // gets one of its own, and the names after it go on in the next.
    std::vector<std::string> names;
    std::vector<const U_StoredString*> entries;
    for (int i = 0; i < 3000; ++i) {
        names.push_back("/blocks/" + std::string(static_cast<std::size_t>(i % 61), 'd') + "/n" + std::to_string(i));
        if (i == 1500) names.push_back("/blocks/huge/" + std::string(200000, 'h'));
    }
    for (const std::string& name : names) entries.push_back(U_FilenameStore::instance().intern(name));
    for (std::size_t i = 0; i < names.size(); ++i) {
        ASSERT_EQ(entries[i]->view(), names[i]);
        ASSERT_EQ(entries[i]->data()[names[i].size()], '\0');
        ASSERT_EQ(U_FilenameStore::instance().intern(names[i]), entries[i]);
    }
    EXPECT_EQ(U_FilenameString(names[1501]).str(), names[1501]);
}

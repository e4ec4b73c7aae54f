// The copy-on-write string: sharing, hashing, capacity, comparison and
// stream reading.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "encoding/CowString.h"

TEST(CowString, CopiesShareUntilOneChanges)
{
    CowString first("abc");
    CowString copy(first);
    EXPECT_TRUE(copy.sharesBlockWith(first));
    copy.append('d');
    EXPECT_FALSE(copy.sharesBlockWith(first));
    EXPECT_STREQ(first.c_str(), "abc");
    EXPECT_STREQ(copy.c_str(), "abcd");
    EXPECT_EQ(first.hash(), CowString("abc").hash());

    CowString assigned;
    assigned = first;
    EXPECT_TRUE(assigned.sharesBlockWith(first));
    assigned = "xyz";  // a shared block is not written over
    EXPECT_STREQ(first.c_str(), "abc");
    EXPECT_STREQ(assigned.c_str(), "xyz");
    assigned = assigned;  // self-assignment keeps the text
    EXPECT_STREQ(assigned.c_str(), "xyz");
    assigned.release();
    EXPECT_EQ(assigned.length(), 0u);
}

TEST(CowString, HashFollowsEveryChange)
{
    EXPECT_EQ(CowString().hash(), 0u);
    EXPECT_EQ(CowString("ab").hash(), 0x672u);
    // Bytes from 0x80 count as negative values.
    EXPECT_EQ(CowString("\x80").hash(), 0xFFFFFFFFFFFFFF80u);
    CowString built;
    built.append('a').append("b").append(CowString("\xB0\xA1 text"));
    EXPECT_EQ(built.hash(), CowString("ab\xB0\xA1 text").hash());
    EXPECT_EQ(built.length(), 9u);
    built.assign("ab");
    EXPECT_EQ(built.hash(), 0x672u);
    EXPECT_EQ(CowString("ab").hashModulo(0x100), 0x72u);
}

TEST(CowString, CapacityOfNewBlocks)
{
    struct {
        const char* text;
        unsigned capacity;
    } cases[] = {{"", 16}, {"a", 16}, {"12345678901234", 16}, {"123456789012345", 32},
                 {"123456789012345678901234567890", 32}, {"1234567890123456789012345678901", 48}};
    for (const auto& c : cases)
        EXPECT_EQ(CowString(c.text).capacity(), c.capacity) << c.text;
    EXPECT_EQ(CowString('x').capacity(), 16u);
    EXPECT_EQ(CowString::withCapacity(40).capacity(), 48u);
    EXPECT_EQ(CowString::withCapacity(40).length(), 0u);
}

TEST(CowString, GrowsAndAppendsToItself)
{
    CowString s("0123456789");
    s.append(s);
    EXPECT_STREQ(s.c_str(), "01234567890123456789");
    std::string reference;
    CowString grown;
    for (int i = 0; i < 100000; ++i) {
        grown.append(static_cast<char>('a' + i % 26));
        reference.push_back(static_cast<char>('a' + i % 26));
    }
    EXPECT_EQ(grown.c_str(), reference);
    EXPECT_EQ(grown.hash(), CowString(reference.c_str()).hash());
    EXPECT_GT(grown.capacity(), grown.length());
    CowString withNul("a\0b", 3);
    EXPECT_EQ(withNul.length(), 3u);
    EXPECT_EQ(withNul[2], 'b');
}

TEST(CowString, Comparisons)
{
    const CowString a("abc");
    const CowString same("abc");
    EXPECT_TRUE(a == same);
    EXPECT_FALSE(a != same);
    EXPECT_TRUE(a == CowString(a));
    EXPECT_TRUE(a == "abc");
    EXPECT_TRUE(a != "abd");
    EXPECT_TRUE(a != CowString("abd"));
    EXPECT_EQ(a.compare(same), 0);
    EXPECT_EQ(a.compare(CowString("abd")), -1);
    EXPECT_EQ(CowString("\x80").compare(CowString("a")), 1);  // unsigned bytes
    EXPECT_EQ(CowString("ab").compare(a), -1);                 // a prefix first
    EXPECT_EQ(a.compare(CowString("ab")), 1);
}

TEST(CowString, ReadsWordsOfAnyLengthFromAStream)
{
    const std::string longWord(10000, 'w');
    std::istringstream in("  first " + longWord + "\tlast");
    CowString word("old");
    in >> word;
    EXPECT_STREQ(word.c_str(), "first");
    in >> word;
    EXPECT_EQ(word.length(), longWord.size());
    EXPECT_EQ(word.c_str(), longWord);
    in >> word;
    EXPECT_STREQ(word.c_str(), "last");
    EXPECT_FALSE(in >> word);
    EXPECT_EQ(word.length(), 0u);

    std::ostringstream out;
    writeCowString(out, CowString("text"));
    EXPECT_EQ(out.str(), "text");
    EXPECT_TRUE(isBlank('\t'));
    EXPECT_FALSE(isBlank('\xA1'));
}

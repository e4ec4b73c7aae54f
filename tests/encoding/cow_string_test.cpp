// The copy-on-write string: sharing, hashing, capacity, comparison and
// stream reading.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "encoding/CowString.h"

// Copies and assignments share one block until one side is changed; then only the changed string
// gets a new block, and the other keeps its text and hash.
TEST(CowString, CopiesShareUntilOneChanges)
{
    CowString first("abc");
    CowString copy(first);
    EXPECT_TRUE(copy.sharesBlockWith(first));
    copy.append('d');
    EXPECT_FALSE(copy.sharesBlockWith(first));
    EXPECT_STREQ(first.c_str(), "abc");
    EXPECT_STREQ(copy.c_str(), "abcd");
    // The hash comes from the text alone, so an equal string built separately hashes the same.
    EXPECT_EQ(first.hash(), CowString("abc").hash());

    CowString assigned;
    assigned = first;
    EXPECT_TRUE(assigned.sharesBlockWith(first));
    assigned = "xyz";  // a shared block is not written over
    EXPECT_STREQ(first.c_str(), "abc");
    EXPECT_STREQ(assigned.c_str(), "xyz");
    assigned = assigned;  // self-assignment keeps the text
    EXPECT_STREQ(assigned.c_str(), "xyz");
    // After release the string is empty.
    assigned.release();
    EXPECT_EQ(assigned.length(), 0u);
}

TEST(CowString, HashFollowsEveryChange)
{
    EXPECT_EQ(CowString().hash(), 0u);
    // The expected values fit h = h * 16 + byte: 'a' (0x61) * 16 + 'b' (0x62) = 0x672. The byte
    // 0x80 counts as -128, which is 0xFFFFFFFFFFFFFF80 as a 64-bit value.
    EXPECT_EQ(CowString("ab").hash(), 0x672u);
    // Bytes from 0x80 count as negative values.
    EXPECT_EQ(CowString("\x80").hash(), 0xFFFFFFFFFFFFFF80u);
    CowString built;
    built.append('a').append("b").append(CowString("\xB0\xA1 text"));
    // A hash built up by appends must equal the hash of the whole text given at once.
    EXPECT_EQ(built.hash(), CowString("ab\xB0\xA1 text").hash());
    EXPECT_EQ(built.length(), 9u);
    built.assign("ab");
    EXPECT_EQ(built.hash(), 0x672u);
    // 0x672 modulo 0x100 leaves 0x72.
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
    // For withCapacity the request 40 becomes 48, and the string stays empty.
    EXPECT_EQ(CowString::withCapacity(40).capacity(), 48u);
    EXPECT_EQ(CowString::withCapacity(40).length(), 0u);
}

TEST(CowString, GrowsAndAppendsToItself)
{
    CowString s("0123456789");
    // The string appends its own text; the result must be the original text twice, not a copy of
    // text already changed.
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
    // With an explicit length, an embedded NUL is kept as text.
    CowString withNul("a\0b", 3);
    EXPECT_EQ(withNul.length(), 3u);
    EXPECT_EQ(withNul[2], 'b');
}

TEST(CowString, GrowsBeforeTheTerminatorWouldLeaveTheBlock)
{
    // Byte by byte: the block holds the text and its NUL after every
    // append, keeps its capacity while there is room, and grows exactly when
    // the length reaches capacity - 1 (at 15, then at each later boundary).
    CowString s;
    std::vector<std::uint64_t> grewAt;
    for (int i = 0; i < 300; ++i) {
        const std::uint64_t before = s.capacity();
        s.append('x');
        // Capacity must stay above length so that the terminating NUL always fits in the block.
        ASSERT_GT(s.capacity(), s.length()) << s.length();
        EXPECT_EQ(s.capacity() % 16, 0u);
        if (s.capacity() != before) {
            EXPECT_EQ(s.length(), before) << "grew early or late";
            grewAt.push_back(s.length());
        }
        ASSERT_EQ(s.c_str()[s.length()], '\0');
    }
    ASSERT_FALSE(grewAt.empty());
    EXPECT_EQ(grewAt.front(), 16u);
    EXPECT_EQ(s.c_str(), std::string(300, 'x'));

    // Whole pieces that end exactly at the boundary, or one short of it.
    const struct {
        std::size_t start, piece;
        std::uint64_t capacity;
    } cases[] = {{0, 15, 16}, {0, 16, 48}, {10, 5, 16}, {10, 6, 32}, {15, 1, 32}, {14, 1, 16}};
    for (const auto& c : cases) {
        CowString t(std::string(c.start, 'a').c_str());
        t.append(std::string(c.piece, 'b').c_str());
        EXPECT_EQ(t.length(), c.start + c.piece);
        EXPECT_EQ(t.capacity(), c.capacity) << c.start << " + " << c.piece;
    }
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
    // Comparison treats bytes as unsigned, unlike the hash, so 0x80 sorts after 'a'.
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
    // A failed read leaves the string empty.
    EXPECT_FALSE(in >> word);
    EXPECT_EQ(word.length(), 0u);

    std::ostringstream out;
    writeCowString(out, CowString("text"));
    EXPECT_EQ(out.str(), "text");
    EXPECT_TRUE(isBlank('\t'));
    // Bytes from 0x80 are not blanks, so they stay inside a word.
    EXPECT_FALSE(isBlank('\xA1'));
}

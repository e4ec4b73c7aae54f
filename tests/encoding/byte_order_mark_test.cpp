// Byte-order marks choose the codec of a text file.

#include <gtest/gtest.h>

#include <QTextCodec>
#include <string>
#include <vector>

#include "encoding/ByteOrderMark.h"

namespace {

// Copies every byte of the string, embedded NULs included, into the buffer type that
// codecFromByteOrderMark reads.
std::vector<char> buffer(const std::string& s)
{
    return std::vector<char>(s.begin(), s.end());
}

QTextCodec* codec(const char* name)
{
    // Null when Qt knows no codec by that name, which is why MarksChooseTheirCodec asserts on
    // every codec it looks up.
    return QTextCodec::codecForName(name);
}

}  // namespace

TEST(ByteOrderMark, MarksChooseTheirCodec)
{
    QTextCodec* fallback = codec("EUC-JP");
    ASSERT_NE(fallback, nullptr);
    // Each case is the start of a file and the codec its mark must pick. FF FE 00 00 must choose
    // UTF-32LE, not UTF-16LE. A buffer of just FE FF still counts as a mark. A cut mark, no data,
    // no mark, or a mark not at offset zero must give the fallback.
    struct {
        std::string start;
        const char* expected;  // null: the fallback
    } cases[] = {
        {std::string("\xEF\xBB\xBF" "A", 4), "UTF-8"},
        {std::string("\xFF\xFE" "A\0", 4), "UTF-16LE"},
        {std::string("\xFF\xFE\0\0", 4), "UTF-32LE"},
        {std::string("\xFE\xFF\0A", 4), "UTF-16BE"},
        {std::string("\0\0\xFE\xFF", 4), "UTF-32BE"},
        {std::string("\xFE\xFF", 2), "UTF-16BE"},
        {std::string("\xEF\xBB", 2), nullptr},
        {std::string("\xFF", 1), nullptr},
        {std::string(), nullptr},
        {std::string("\xB0\xA1\xB0\xA1", 4), nullptr},
        {std::string("A\xEF\xBB\xBF", 4), nullptr},
    };
    for (const auto& c : cases) {
        QTextCodec* expected = c.expected ? codec(c.expected) : fallback;
        ASSERT_NE(expected, nullptr) << c.expected;
        EXPECT_EQ(codecFromByteOrderMark(fallback, buffer(c.start)), expected)
            << (c.expected ? c.expected : "fallback");
    }
    // With a null fallback and no mark, the result is null as well.
    EXPECT_EQ(codecFromByteOrderMark(nullptr, buffer("plain")), nullptr);
}

TEST(ByteOrderMark, Gb18030OnlyWhenQtKnowsIt)
{
    QTextCodec* fallback = codec("UTF-8");
    // Null when Qt lacks the codec, and the expectation then becomes the fallback.
    QTextCodec* gb = codec("GB-18030");
    const std::vector<char> start = buffer(std::string("\x84\x31\x95\x33" "x", 5));
    EXPECT_EQ(codecFromByteOrderMark(fallback, start), gb ? gb : fallback);
}

TEST(ByteOrderMark, FurtherMarksCanBeAdded)
{
    QTextCodec* fallback = codec("UTF-8");
    const std::vector<char> start = buffer("\x2B\x2F\x76\x38 text");
    // Before registration these bytes are no mark, so the fallback comes back.
    EXPECT_EQ(codecFromByteOrderMark(fallback, start), fallback);
    addByteOrderMark(buffer("\x2B\x2F\x76\x38"), "Shift_JIS");
    EXPECT_EQ(codecFromByteOrderMark(fallback, start), codec("Shift_JIS"));
    // A mark naming a codec Qt cannot find still yields the fallback.
    addByteOrderMark(buffer("\x01\x02"), "no such codec");
    EXPECT_EQ(codecFromByteOrderMark(fallback, buffer("\x01\x02")), fallback);
}

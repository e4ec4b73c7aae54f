// The Qt codec layer: the codec table, the UTF-8 prefix rule and the two
// converting stream buffers.

#include "encoding/QtCodecInputBuffer.h"
#include "encoding/QtCodecOutputBuffer.h"
#include "encoding/QtCodecTable.h"

#include <gtest/gtest.h>

#include <QTextCodec>

#include <iterator>
#include <sstream>
#include <string>

namespace {
QTextCodec* euc()
{
    return QTextCodec::codecForName("EUC-JP");
}

// Everything the input buffer serves.
std::string readThrough(QL_IUTF8Streambuf& buffer)
{
    std::istream in(&buffer);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace

TEST(EncenvQtCodec, CodecTable)
{
    EXPECT_TRUE(loadCodecPlugins());
    ASSERT_NE(codecOfKind(eceEUC), nullptr);
    EXPECT_EQ(codecOfKind(eceEUC)->name(), QByteArray("EUC-JP"));
    ASSERT_NE(codecOfKind(eceSJIS), nullptr);
    EXPECT_EQ(codecOfKind(eceSJIS)->name(), QByteArray("Shift_JIS"));
    ASSERT_NE(codecOfKind(eceUTF), nullptr);
    EXPECT_EQ(codecOfKind(eceUTF)->name(), QByteArray("UTF-8"));
    for (int kind : {0, 1, 4, 5, 6, 8, -1, 1000}) EXPECT_EQ(codecOfKind(static_cast<EncodingKind>(kind)), nullptr);
}

TEST(EncenvQtCodec, CompleteUtf8Prefix)
{
    const struct {
        std::string bytes;
        std::size_t end;
    } cases[] = {
        {"", 0},
        {"abc", 3},
        {"a\xE4", 1},                       // ends on a lead byte
        {"a\xE4\xBA", 1},                   // lead and one of two continuations
        {"a\xE4\xBA\x9C", 4},               // complete three-byte sequence
        {"\xC3\xA9", 2},                    // complete two-byte sequence
        {"\xF0\x9F\x98", 0},                // four-byte sequence missing one byte
        {"\xF0\x9F\x98\x80", 4},
        {"\xBA\x9C", 2},                    // continuations only, reaching the start
        {"a\x80\x80\x80\x80\x80\x80\x80", 8}, // seven continuation bytes: give up
        {"a\xC3\x80\x80", 1},               // lead announces fewer bytes than follow
    };
    for (const auto& c : cases) {
        const char* begin = c.bytes.data();
        EXPECT_EQ(static_cast<std::size_t>(utf8CompletePrefixEnd(begin, begin + c.bytes.size()) - begin), c.end)
            << testing::PrintToString(c.bytes);
    }
}

TEST(EncenvQtCodec, OutputKeepsAnIncompleteSequenceForTheNextConversion)
{
    std::ostringstream target;
    {
        QL_OUTF8Streambuf buffer(&target, euc(), QTextCodec::IgnoreHeader);
        std::ostream out(&buffer);
        out << "\xE4\xBA\x9C" "A\xE4";
        out.flush();
        EXPECT_EQ(target.str(), "\xB0\xA1" "A");
        out << "\xBA\x9C";  // completes the kept E4
        out.flush();
        EXPECT_EQ(target.str(), "\xB0\xA1" "A\xB0\xA1");
    }
}

TEST(EncenvQtCodec, OutputConvertsALoneIncompleteSequenceWhole)
{
    std::ostringstream target;
    QL_OUTF8Streambuf buffer(&target, euc(), QTextCodec::IgnoreHeader);
    std::ostream out(&buffer);
    out << "\xE4\xBA";
    out.flush();
    EXPECT_FALSE(target.str().empty());
    EXPECT_TRUE(buffer.hadInvalidInput());
}

TEST(EncenvQtCodec, OutputFinishWritesTheIncompleteRest)
{
    std::ostringstream target;
    {
        QL_OUTF8Streambuf buffer(&target, QTextCodec::codecForName("UTF-8"), QTextCodec::IgnoreHeader);
        std::ostream out(&buffer);
        out << "A\xE4\xBA";
    }  // the destructor writes what is left
    // Qt marks each byte of the broken sequence with U+FFFD.
    EXPECT_EQ(target.str(), "A\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(EncenvQtCodec, OutputWithoutCodecCopiesAndSmallBuffersSplitSafely)
{
    std::ostringstream plain;
    {
        QL_OUTF8Streambuf buffer(&plain, nullptr, QTextCodec::IgnoreHeader);
        std::ostream out(&buffer);
        out << std::string("\xE4\x00\xFF", 3);
    }
    EXPECT_EQ(plain.str(), std::string("\xE4\x00\xFF", 3));

    // A 4-byte buffer forces conversions in the middle of characters.
    std::string utf8;
    std::string expected;
    for (int i = 0; i < 50; ++i) {
        utf8 += "\xE4\xBA\x9C" "b";
        expected += "\xB0\xA1" "b";
    }
    std::ostringstream target;
    {
        QL_OUTF8Streambuf buffer(&target, euc(), QTextCodec::IgnoreHeader, 4);
        std::ostream out(&buffer);
        out << utf8;
    }
    EXPECT_EQ(target.str(), expected);
}

TEST(EncenvQtCodec, InputDetectsAMarkOnlyAtTheStart)
{
    // UTF-16LE with its mark, read with the EUC-JP codec and detectMark.
    std::istringstream utf16(std::string("\xFF\xFE\x9C\x4E" "A\0", 6));
    QL_IUTF8Streambuf detect(&utf16, euc(), true);
    EXPECT_EQ(readThrough(detect), "\xE4\xBA\x9C" "A");
    EXPECT_EQ(detect.codec()->name(), QByteArray("UTF-16LE"));

    // Without detectMark the bytes are EUC-JP.
    std::istringstream eucText("\xB0\xA1");
    QL_IUTF8Streambuf plain(&eucText, euc(), false);
    EXPECT_EQ(readThrough(plain), "\xE4\xBA\x9C");

    // No codec: bytes pass unchanged and no mark is looked for.
    std::istringstream raw(std::string("\xFF\xFE" "A\0", 4));
    QL_IUTF8Streambuf none(&raw, nullptr, true);
    EXPECT_EQ(readThrough(none), std::string("\xFF\xFE" "A\0", 4));

    // A mark after the first fill is text, not a mark.
    std::istringstream late(std::string("abcd\xEF\xBB\xBF" "e"));
    QL_IUTF8Streambuf small(&late, QTextCodec::codecForName("Shift_JIS"), true, 4, 1);
    const std::string served = readThrough(small);
    EXPECT_EQ(served.substr(0, 4), "abcd");
    EXPECT_NE(served, "abcde");

    // Only the bytes read count for a mark: FF FE alone is UTF-16LE's
    // mark, not UTF-32LE's with the zeros of an empty buffer behind it.
    std::istringstream markOnly("\xFF\xFE");
    QL_IUTF8Streambuf onlyMark(&markOnly, euc(), true);
    EXPECT_EQ(readThrough(onlyMark), "");
    EXPECT_EQ(onlyMark.codec()->name(), QByteArray("UTF-16LE"));
}

TEST(EncenvQtCodec, InputServesLongTextAndKeepsPutback)
{
    std::string euc;
    std::string utf8;
    for (int i = 0; i < 3000; ++i) {
        euc += "\xB0\xA1" "x";
        utf8 += "\xE4\xBA\x9C" "x";
    }
    std::istringstream in(euc);
    QL_IUTF8Streambuf buffer(&in, ::euc(), false);
    std::istream stream(&buffer);
    std::string served;
    char c;
    int putbacks = 0;
    while (stream.get(c)) {
        served += c;
        if (served.size() % 1000 == 0) {  // step back across a fill boundary
            ASSERT_TRUE(stream.unget());
            ASSERT_TRUE(stream.get(c));
            ++putbacks;
        }
    }
    EXPECT_EQ(served, utf8);
    EXPECT_GT(putbacks, 5);
}

TEST(EncenvQtCodec, InputEndingInsideACharacterLeavesAMark)
{
    std::istringstream in("A\xE4\xBA");
    QL_IUTF8Streambuf buffer(&in, QTextCodec::codecForName("UTF-8"), false);
    EXPECT_EQ(readThrough(buffer), "A\xEF\xBF\xBD");
    EXPECT_TRUE(buffer.hadInvalidInput());
}

TEST(EncenvQtCodec, InputEndingInsideAnEucOrShiftJisCharacterLeavesAMark)
{
    // These codecs keep a cut character inside their converter; it must not
    // vanish at the end, and complete text must get nothing added.
    const struct {
        const char* codec;
        std::string input;
        std::string served;
        bool invalid;
    } cases[] = {
        {"EUC-JP", "A\xB0", "A\xEF\xBF\xBD", true},
        {"Shift_JIS", "A\x88", "A\xEF\xBF\xBD", true},
        {"EUC-JP", "A\xB0\xA1", "A\xE4\xBA\x9C", false},
        {"Shift_JIS", "A\x88\x9F\n", "A\xE4\xBA\x9C\n", false},
    };
    for (const auto& c : cases) {
        std::istringstream in(c.input);
        QL_IUTF8Streambuf buffer(&in, QTextCodec::codecForName(c.codec), false);
        EXPECT_EQ(readThrough(buffer), c.served) << c.codec;
        EXPECT_EQ(buffer.hadInvalidInput(), c.invalid) << c.codec;
    }
}

TEST(EncenvQtCodec, MarkAfterAFillBoundaryIsText)
{
    // A U+FEFF that begins the second 1,024-byte piece, or a later put area,
    // is a character like any other; only a mark at the very start of the
    // input is dropped. (Compared by tail, not printed whole.)
    auto tail = [](const std::string& s) { return s.size() < 8 ? s : s.substr(s.size() - 8); };
    for (std::size_t before : {1000u, 1021u, 1023u, 1024u, 1025u, 2048u}) {
        const std::string text = std::string(before, 'a') + "\xEF\xBB\xBF" "b";
        SCOPED_TRACE(before);
        std::istringstream in(text);
        QL_IUTF8Streambuf input(&in, QTextCodec::codecForName("UTF-8"), false);
        const std::string served = readThrough(input);
        EXPECT_EQ(served.size(), text.size());
        EXPECT_EQ(tail(served), tail(text));

        std::ostringstream target;
        {
            QL_OUTF8Streambuf output(&target, QTextCodec::codecForName("UTF-8"), QTextCodec::IgnoreHeader);
            std::ostream out(&output);
            out << text;
        }
        EXPECT_EQ(target.str().size(), text.size());
        EXPECT_EQ(tail(target.str()), tail(text));
    }
    // The output buffer is handed text: a U+FEFF at its start is text too.
    std::ostringstream target;
    {
        QL_OUTF8Streambuf output(&target, QTextCodec::codecForName("UTF-8"), QTextCodec::IgnoreHeader);
        std::ostream out(&output);
        out << "\xEF\xBB\xBF" "b";
    }
    EXPECT_EQ(target.str(), "\xEF\xBB\xBF" "b");
    // In UTF-16 too, with the mark at the start chosen by detectMark.
    std::string utf16("\xFF\xFE", 2);
    for (int i = 0; i < 511; ++i) utf16 += std::string("a\0", 2);
    utf16 += std::string("\xFF\xFE" "b\0", 4);  // U+FEFF at byte 1,024
    std::istringstream in(utf16);
    QL_IUTF8Streambuf input(&in, euc(), true);
    EXPECT_EQ(readThrough(input), std::string(511, 'a') + "\xEF\xBB\xBF" "b");
}

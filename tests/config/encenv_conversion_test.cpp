// String and stream conversions between the internal encoding and the
// other encodings, checked against iconv.

#include "config/C_Product.h"
#include "config/EncodingConversions.h"
#include "config/QL_TranslateException.h"
#include "encenv_test_support.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdlib>
#include <sstream>

using namespace encenv_test;

namespace {
// The bytes of `input` converted by iconv (the reference converter).
std::string iconvBytes(const char* from, const char* to, const std::string& input)
{
    QTemporaryDir dir;
    const std::string in = dir.path().toStdString() + "/in";
    const std::string out = dir.path().toStdString() + "/out";
    writeFile(in, input);
    const std::string command = std::string("iconv -f ") + from + " -t " + to + " '" + in + "' > '" + out + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return readFile(out);
}

// Japanese text on which CP932, EUC-JP-MS and Qt agree: kanji of both
// levels, kana, full-width and half-width forms, ASCII and line ends.
const std::string kSampleUtf8 =
    "\xE4\xBA\x9C\xE5\x94\x96\xE5\xA8\x83 \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\n"  // 亜唖娃 日本語
    "\xE3\x81\x82\xE3\x81\x84\xE3\x82\xA2\xE3\x82\xA4 ABC 123\r\n"                 // あいアイ
    "\xEF\xBD\xB6\xEF\xBE\x80\xEF\xBD\xB6\xEF\xBE\x85 \xEF\xBC\xA1\xEF\xBC\x91\n"  // ｶﾀｶﾅ Ａ１
    "\xE9\xBE\xA0\xE7\x86\x99\xE6\xA7\x87\xE5\x87\x9C\n";                          // 龠熙槇凜

class EncenvConversionTest : public ::testing::Test {
protected:
    CleanProductState m_state;
};
} // namespace

TEST_F(EncenvConversionTest, CopiesWithoutConversion)
{
    const std::string text("a\xB0\xA1\0b", 5);
    for (EncodingKind kind : {eceNone, eceEUC}) {
        EXPECT_EQ(toEncoding(text, kind), text);
        EXPECT_EQ(fromEncoding(text, kind), text);
    }
    // No product: the product encoding converts nothing.
    EXPECT_EQ(toProductEncoding(text), text);
    EXPECT_EQ(fromProductEncoding(text), text);
}

TEST_F(EncenvConversionTest, OwnConvertersForShiftJis)
{
    EXPECT_EQ(fromEncoding("\x88\x9F", eceSJIS), "\xB0\xA1");
    EXPECT_EQ(toEncoding("\xB0\xA1", eceSJIS), "\x88\x9F");
    // Without UTF-8 the text ends at its first NUL byte.
    EXPECT_EQ(translateString(nullptr, std::string("\x88\x9F\0\x88\x9F", 5), eceSJIS, eceEUC), "\xB0\xA1");
}

TEST_F(EncenvConversionTest, PlaneTwoWithoutShiftJisFormKeepsTheTail)
{
    // A JIS X 0212 kanji (U+6CDC in EUC-JP) has no Shift_JIS form: '?', and
    // the text after it arrives.
    EXPECT_EQ(translateString(nullptr, "\x41\x8F\xC7\xA2\x62\x63", eceEUC, eceSJIS), "A?bc");
    EXPECT_EQ(translateString(nullptr, "\x1B\x24\x28\x50\x47\x4F\x1B\x28\x42\x41\x42", eceNewJIS, eceSJIS),
              "?AB");
    // Qt's EUC-JP writes that kanji behind 0x8F; the same text reaches Shift_JIS.
    const std::string euc = translateString(nullptr, "x\xE6\xB3\x9Cy", eceUTF, eceEUC);
    EXPECT_EQ(euc, "x\x8F\xC7\xA2y");
    EXPECT_EQ(translateString(nullptr, euc, eceEUC, eceSJIS), "x?y");
}

TEST_F(EncenvConversionTest, InvalidPairIsReportedAndCopied)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(toEncoding("abc", eceInvalid), "abc");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Translation for invalid encodings: eceEUC to eceInvalid, performing binary copy.\n");
}

TEST_F(EncenvConversionTest, CodecRoadAgreesWithIconv)
{
    const std::string euc = iconvBytes("UTF-8", "EUC-JP-MS", kSampleUtf8);
    const std::string sjis = iconvBytes("UTF-8", "CP932", kSampleUtf8);
    ASSERT_FALSE(euc.empty());
    EXPECT_EQ(translateString(nullptr, "\xB0\xA1", eceEUC, eceUTF), "\xE4\xBA\x9C");
    EXPECT_EQ(translateString(nullptr, euc, eceEUC, eceUTF), kSampleUtf8);
    EXPECT_EQ(translateString(nullptr, kSampleUtf8, eceUTF, eceEUC), euc);
    EXPECT_EQ(translateString(nullptr, kSampleUtf8, eceUTF, eceSJIS), sjis);
    EXPECT_EQ(translateString(nullptr, sjis, eceSJIS, eceUTF), kSampleUtf8);
    EXPECT_EQ(fromEncoding(sjis, eceSJIS), euc);  // own converter, same result
    EXPECT_EQ(toEncoding(euc, eceUTF), kSampleUtf8);
    // The codec road keeps what follows a NUL byte.
    EXPECT_EQ(translateString(nullptr, std::string("\xB0\xA1\0\xB0\xA1", 5), eceEUC, eceUTF),
              std::string("\xE4\xBA\x9C\0\xE4\xBA\x9C", 7));
}

TEST_F(EncenvConversionTest, ProductEncodingUtf8)
{
    QTemporaryDir bin;
    m_state.env.set("KVCPPBIN", bin.path().toStdString());
    m_state.env.set("LANG", "ja_JP.UTF-8");
    const C_Product cpp("KVCPP");
    EXPECT_EQ(toProductEncoding("\xB0\xA1"), "\xE4\xBA\x9C");
    EXPECT_EQ(fromProductEncoding("\xE4\xBA\x9C"), "\xB0\xA1");
    EXPECT_EQ(fromProductEncoding("\xE4\xBA\x9C", cpp), "\xB0\xA1");
}

TEST_F(EncenvConversionTest, MissingCodecIsAFailureNotEmptyText)
{
    // The JIS kinds have no codec: converting them to or from UTF-8 cannot
    // be done and must not pass for an empty success.
    EXPECT_THROW(translateString(nullptr, "abc", eceNewJIS, eceUTF), QL_TranslateException);
    EXPECT_THROW(translateString(nullptr, "abc", eceUTF, eceOldJIS), QL_TranslateException);
    EXPECT_THROW(translateString(nullptr, "abc", eceInvalid, eceUTF), QL_TranslateException);

    std::istringstream input("abc");
    std::ostringstream output;
    EXPECT_FALSE(translateStream(nullptr, {&output, eceUTF}, {&input, eceNECJIS}, false));
    EXPECT_EQ(output.str(), "");
    EXPECT_EQ(input.tellg(), 0);  // nothing was read
}

TEST_F(EncenvConversionTest, StreamsOfEveryRoad)
{
    const std::string euc = iconvBytes("UTF-8", "EUC-JP-MS", kSampleUtf8);
    const std::string sjis = iconvBytes("UTF-8", "CP932", kSampleUtf8);
    const struct {
        const char* name;
        std::string input;
        EncodingKind from;
        EncodingKind to;
        std::string expected;
    } cases[] = {
        {"copy", sjis, eceSJIS, eceSJIS, sjis},
        {"own converter", sjis, eceSJIS, eceEUC, euc},
        {"codec", kSampleUtf8, eceUTF, eceEUC, euc},
        {"codec to utf", euc, eceEUC, eceUTF, kSampleUtf8},
        {"utf to utf drops the mark", "\xEF\xBB\xBF" + kSampleUtf8, eceUTF, eceUTF, kSampleUtf8},
        {"empty", "", eceUTF, eceEUC, ""},
        {"empty copy", "", eceEUC, eceEUC, ""},
    };
    for (const auto& c : cases) {
        std::istringstream input(c.input);
        std::ostringstream output;
        EXPECT_TRUE(translateStream(nullptr, {&output, c.to}, {&input, c.from}, false)) << c.name;
        EXPECT_EQ(output.str(), c.expected) << c.name;
    }
}

TEST_F(EncenvConversionTest, OnlyAMarkAtTheVeryStartIsDropped)
{
    // A U+FEFF on a 1,024-byte piece boundary is text on every road through
    // UTF-8, as string and as stream. (Compared without printing 1 KiB.)
    const std::string marked = std::string(1024, 'a') + "\xEF\xBB\xBF" "b";
    EXPECT_TRUE(translateString(nullptr, marked, eceUTF, eceUTF) == marked);
    EXPECT_TRUE(translateString(nullptr, "\xEF\xBB\xBF" + marked, eceUTF, eceUTF) == marked);
    // A second mark at the start is text.
    EXPECT_EQ(translateString(nullptr, "\xEF\xBB\xBF\xEF\xBB\xBF" "b", eceUTF, eceUTF), "\xEF\xBB\xBF" "b");
    std::istringstream input(marked);
    std::ostringstream output;
    EXPECT_TRUE(translateStream(nullptr, {&output, eceUTF}, {&input, eceUTF}, true));
    EXPECT_TRUE(output.str() == marked);
}

TEST_F(EncenvConversionTest, ByteOrderMarkChoosesTheCodecWhenAsked)
{
    const std::string euc = iconvBytes("UTF-8", "EUC-JP-MS", kSampleUtf8);
    const struct {
        const char* iconvName;
        std::string mark;
    } marks[] = {
        {"UTF-16LE", "\xFF\xFE"},
        {"UTF-16BE", "\xFE\xFF"},
        {"UTF-32LE", std::string("\xFF\xFE\0\0", 4)},
        {"UTF-32BE", std::string("\0\0\xFE\xFF", 4)},
        {"UTF-8", "\xEF\xBB\xBF"},
    };
    for (const auto& m : marks) {
        const std::string bytes = m.mark + iconvBytes("UTF-8", m.iconvName, kSampleUtf8);
        std::istringstream input(bytes);
        std::ostringstream output;
        EXPECT_TRUE(translateStream(nullptr, {&output, eceEUC}, {&input, eceUTF}, true)) << m.iconvName;
        EXPECT_EQ(output.str(), euc) << m.iconvName;
    }
}

TEST_F(EncenvConversionTest, IncompleteUtf8AtTheEndIsNotDropped)
{
    // Input that stops inside a character: the characters before it arrive
    // and the broken one leaves a mark instead of vanishing.
    const std::string converted = translateString(nullptr, "A\xE4\xBA", eceUTF, eceEUC);
    ASSERT_GE(converted.size(), 2u);
    EXPECT_EQ(converted[0], 'A');
    const std::string utf8 = translateString(nullptr, "A\xE4\xBA", eceUTF, eceUTF);
    EXPECT_EQ(utf8, "A\xEF\xBF\xBD");
    // The same for the codecs that keep a cut character to themselves: a
    // lead byte at the end of EUC or Shift_JIS text leaves its mark.
    const struct {
        EncodingKind from;
        std::string input;
        std::string expected;
    } cut[] = {
        {eceEUC, "a\xB0", "a\xEF\xBF\xBD"},
        {eceSJIS, "a\x88", "a\xEF\xBF\xBD"},
        {eceEUC, "a\xB0\xA1", "a\xE4\xBA\x9C"},  // nothing held: nothing added
        {eceSJIS, "a\x88\x9F", "a\xE4\xBA\x9C"},
        {eceEUC, "a\n", "a\n"},
    };
    for (const auto& c : cut)
        EXPECT_EQ(translateString(nullptr, c.input, c.from, eceUTF), c.expected) << c.from << " " << c.input;
}

TEST_F(EncenvConversionTest, EncodedComparisons)
{
    EXPECT_TRUE(encodedStringsEqual("a", "a"));
    EXPECT_TRUE(encodedStringsDiffer("a", "b"));
    EXPECT_TRUE(encodedStringLess("a", "b"));
    EXPECT_FALSE(encodedStringLess("b", "a"));
}

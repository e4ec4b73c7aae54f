// The small text operations beside the converters: pair tables, HTML
// lines and line-break positions in each encoding.

#include <gtest/gtest.h>

#include <QtGlobal>
#include <clocale>
#include <string>
#include <vector>

#include "ConversionHelpers.h"
#include "encoding/LineBreaks.h"
#include "encoding/TextHelpers.h"

using namespace enctest;

namespace {

// Copies the `count` positions that lineBreakPositions fills in into a vector so that whole lists
// compare in one EXPECT_EQ; the unique_ptr frees the returned array.
std::vector<int> breaks(const std::string& text, EncodingKind kind)
{
    int count = -1;
    const std::unique_ptr<int[]> positions = lineBreakPositions(text.c_str(), kind, count);
    return std::vector<int>(positions.get(), positions.get() + count);
}

}  // namespace

TEST(TextHelpers, PairsPunctuationAndHtml)
{
    const std::uint32_t table[][2] = {{1, 2}, {3, 4}, {pairTableEnd, 0}};
    // The tests expect 0 when the pair is looked up in its stored order and 1 when the same two
    // values are swapped; the row holding pairTableEnd ends the table.
    EXPECT_EQ(pairInTable(3, 4, table), 0);
    EXPECT_EQ(pairInTable(4, 3, table), 1);

    EXPECT_TRUE(isPunctBeforeSpace('.', ' '));
    EXPECT_FALSE(isPunctBeforeSpace('.', 'x'));
    EXPECT_FALSE(isPunctBeforeSpace('a', ' '));
    // Only a single-byte punctuation mark followed by a blank counts: a letter, a non-blank
    // follower or the byte 0xA1 all give false.
    EXPECT_FALSE(isPunctBeforeSpace(0xA1, ' '));

    // The newline comes out as "<BR>" plus the newline, while the tab here comes out as five
    // spaces and a newline without "<BR>"; a null text gives an empty string.
    EXPECT_EQ(textToHtmlLines("a\nb\tc"), "a<BR>\nb     \nc");
    EXPECT_EQ(textToHtmlLines(nullptr), "");

    // With LANG set to "C", setLocaleFromLang leaves the C library's locale reading back as "C".
    qputenv("LANG", "C");
    setLocaleFromLang();
    EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
}

TEST(LineBreaks, PositionsInEachEncoding)
{
    const std::string kanji = bytes({0xB0, 0xA1});   // 亜 in EUC
    const std::string period = bytes({0xA1, 0xA3});  // 。 may not begin a line
    const std::string open = bytes({0xA1, 0xD6});    // 「 may not end a line
    // Each expected list holds the byte offsets where a line may break, the text's length last: in
    // "ab cd" they are 0, 3 and 5. In "x , y" offset 2 is missing because the comma stays with the
    // word before it. Around the period, offset 2 is missing because a period may not begin a
    // line.
    struct {
        const char* what;
        std::string text;
        EncodingKind kind;
        std::vector<int> expected;
    } cases[] = {
        {"words", "ab cd", eceNone, {0, 3, 5}},
        {"punctuation before a blank", "x , y", eceNone, {0, 4, 5}},
        {"empty", "", eceEUC, {0}},
        {"kanji", kanji + kanji, eceEUC, {0, 2, 4}},
        {"no break before a period", kanji + period + kanji, eceEUC, {0, 4, 6}},
        {"no break after an opening bracket", open + kanji + kanji, eceEUC, {0, 4, 6}},
        {"single-byte words", "ab " + kanji + " c", eceEUC, {3, 6, 7}},
        {"Shift_JIS", bytes({0x88, 0x9F, 0x81, 0x42, 0x88, 0x9F}), eceSJIS, {0, 4, 6}},
        {"half-width katakana", bytes({0xB1, 0xB2}), eceSJIS, {0, 1, 2}},
        {"JIS", "\x1b$B0!0!\x1b(B a", eceNewJIS, {3, 5, 11, 12}},
        {"NEC JIS", "\x1bK0!!#0!\x1bH", eceNECJIS, {2, 6, 10}},
    };
    // Offsets count escape bytes: in the JIS case the three-byte escape puts the first character
    // at 3. In the NEC case the period at offset 4 allows no break before it.
    for (const auto& c : cases)
        EXPECT_EQ(breaks(c.text, c.kind), c.expected) << c.what;

    // A null text gives a null array and sets the count to 0.
    int count = -1;
    EXPECT_EQ(lineBreakPositions(nullptr, eceEUC, count), nullptr);
    EXPECT_EQ(count, 0);

    // An unknown escape (ESC Z) is reported on stderr, and the only position left is the text's
    // end, 4.
    testing::internal::CaptureStderr();
    EXPECT_EQ(breaks("a\x1bZb", eceNewJIS), (std::vector<int>{4}));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Invalid esc sequence\n");
}

// The EUC, Shift_JIS and JIS converters, byte for byte: tables of inputs
// and the bytes the conversion rules give, hand-written escape sequences,
// round trips over whole character sets, and inputs that must end.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <random>
#include <set>
#include <stdexcept>
#include <thread>

#include "ConversionHelpers.h"
#include "tests/param_names.h"
#include "encoding/JisArithmetic.h"
#include "encoding/JisConverters.h"

using namespace enctest;

namespace {

// One table row. The input is converted from `from` to `to` and must equal expected byte for byte,
// and what also becomes the test's name.
struct Case {
    const char* what;
    EncodingKind from;
    EncodingKind to;
    std::string input;
    std::string expected;
};

// Lets gtest print a parameter by its description instead of dumping the struct's raw bytes.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.what;
}

// A case's test name: what it shows.
std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    return test_names::asName(info.param.what);
}

class ConversionTable : public ::testing::TestWithParam<Case> {};

TEST_P(ConversionTable, GivesTheBytesOfTheRules)
{
    const Case& c = GetParam();
    // Compares hex dumps so that a failure shows both sides readably rather than as raw high
    // bytes.
    EXPECT_EQ(hex(translate(c.input, c.from, c.to)), hex(c.expected)) << c.what;
}

// In the EUC cases the same character is each byte with 0x80 added: 0x30 → 0xB0, 0x21 → 0xA1.
// Outside a two-byte mode these bytes are plain ASCII and are copied as they are.
const std::string A = "\x30\x21";  // 亜 as JIS row/cell

// Shift_JIS 88 9F maps to EUC B0 A1. A pair with lead F0–FC becomes a single '?'. A lead byte
// followed by no valid trail byte, or standing at the end, is copied unchanged, and the byte after
// it is not swallowed. A half-width katakana byte gains the 0x8E prefix.
INSTANTIATE_TEST_SUITE_P(SjisToEuc, ConversionTable, ::testing::Values(
    Case{"kanji", eceSJIS, eceEUC, bytes({0x88, 0x9F}), bytes({0xB0, 0xA1})},
    Case{"first and last cell", eceSJIS, eceEUC, bytes({0x81, 0x40, 0xEF, 0xFC}), bytes({0xA1, 0xA1, 0xFE, 0xFE})},
    Case{"half-width katakana", eceSJIS, eceEUC, bytes({0xB1}), bytes({0x8E, 0xB1})},
    Case{"ascii", eceSJIS, eceEUC, "a\tb\n", "a\tb\n"},
    Case{"lead F0-FC becomes ?", eceSJIS, eceEUC, bytes({0xF0, 0x40, 0xFC, 0xFC}), "??"},
    Case{"? keeps a line end behind it", eceSJIS, eceEUC, bytes({0xF0, '\n'}), "?\n"},
    Case{"lead before no trail", eceSJIS, eceEUC, bytes({0x88, '\n', 0x88, 0x7F}), bytes({0x88, '\n', 0x88, 0x7F})},
    Case{"lead at the end", eceSJIS, eceEUC, bytes({'a', 0x88}), bytes({'a', 0x88})}), caseName);

// 0x8F opens a plane-2 character. Row 1 cell 1 maps to F0 40 and row 94 cell 94 to FC FC. Rows 2
// and 33, and the JIS X 0212 kanji at row 0x47 − 0x20 = 39, have no Shift_JIS pair and become '?'.
// A stray lead before a katakana is kept while the katakana loses its 0x8E. A cut plane-2
// character is copied as it stands.
INSTANTIATE_TEST_SUITE_P(EucToSjis, ConversionTable, ::testing::Values(
    Case{"kanji", eceEUC, eceSJIS, bytes({0xB0, 0xA1}), bytes({0x88, 0x9F})},
    Case{"half-width katakana", eceEUC, eceSJIS, bytes({0x8E, 0xB1}), bytes({0xB1})},
    Case{"plane 2 row 1 cell 1", eceEUC, eceSJIS, bytes({0x8F, 0xA1, 0xA1}), bytes({0xF0, 0x40})},
    Case{"0x8E before no katakana", eceEUC, eceSJIS, bytes({0x8E, 'A'}), bytes({0x8E, 'A'})},
    Case{"lead before ascii", eceEUC, eceSJIS, bytes({0xB0, 'A'}), bytes({0xB0, 'A'})},
    Case{"lead before a katakana", eceEUC, eceSJIS, bytes({0xB0, 0x8E, 0xB1}), bytes({0xB0, 0xB1})},
    Case{"cut plane 2 character", eceEUC, eceSJIS, bytes({0x8F, 0xA1, '\n'}), bytes({0x8F, 0xA1, '\n'})},
    Case{"JIS X 0212 kanji has no form", eceEUC, eceSJIS, bytes({0x41, 0x8F, 0xC7, 0xA2, 0x62, 0x63}), "A?bc"},
    Case{"plane 2 rows 2, 33 and 94", eceEUC, eceSJIS,
         bytes({0x8F, 0xA2, 0xAF, 0x8F, 0xC1, 0xA1, 0x8F, 0xFE, 0xFE}), bytes({'?', '?', 0xFC, 0xFC})},
    Case{"lead at the end", eceEUC, eceSJIS, bytes({0xB0}), bytes({0xB0})}), caseName);

// ESC $ B, ESC $ @, ESC $ ( O, ESC $ ( Q and the NEC ESC K select plane 1, and ESC $ ( P selects
// plane 2 with its 0x8F prefix. ESC $ ( D counts as one-byte, so A passes through as ASCII, and so
// does A after a line end. SO and SI are dropped, and a byte between them gains the high bit as
// katakana ('1' 0x31 → 8E B1) in any mode. A lone first byte is copied, leaving the line end or
// escape after it intact.
INSTANTIATE_TEST_SUITE_P(JisToEuc, ConversionTable, ::testing::Values(
    Case{"new JIS", eceNewJIS, eceEUC, "\x1b$B" + A + "\x1b(J", bytes({0xB0, 0xA1})},
    Case{"old JIS ESC $ @ is two-byte", eceOldJIS, eceEUC, "\x1b$@" + A + "\x1b(J", bytes({0xB0, 0xA1})},
    Case{"ESC $ ( O and Q", eceNewJIS, eceEUC, "\x1b$(O" + A + "\x1b$(Q" + A, bytes({0xB0, 0xA1, 0xB0, 0xA1})},
    Case{"plane 2", eceNewJIS, eceEUC, "\x1b$(P!!\x1b(B", bytes({0x8F, 0xA1, 0xA1})},
    Case{"NEC kanji in and out", eceNECJIS, eceEUC, "\x1bK" + A + "\x1bHa", bytes({0xB0, 0xA1, 'a'})},
    Case{"ESC $ ( D is one-byte", eceNewJIS, eceEUC, "\x1b$(D" + A, A},
    Case{"line end returns to one-byte", eceNewJIS, eceEUC, "\x1b$B" + A + "\n" + A, bytes({0xB0, 0xA1, '\n', 0x30, 0x21})},
    Case{"shift out and in are dropped", eceNewJIS, eceEUC, "\x0e" "1\x0f" "1", bytes({0x8E, 0xB1, '1'})},
    Case{"katakana in two-byte mode", eceNewJIS, eceEUC, "\x1b$B\x0e" "1", bytes({0x8E, 0xB1})},
    Case{"katakana in plane 2 mode", eceNewJIS, eceEUC, "\x1b$(P\x0e" "1", bytes({0x8E, 0xB1})},
    Case{"cut character keeps the line end", eceNewJIS, eceEUC, "\x1b$B0\nx", "0\nx"},
    Case{"cut character keeps the escape", eceNewJIS, eceEUC, "\x1b$B0\x1b(Jx", "0x"},
    Case{"escape before a line end", eceNewJIS, eceEUC, "a\x1b\nb", "a\nb"},
    Case{"cut designations keep their line ends", eceNewJIS, eceEUC, "\x1b$B" + A + "\x1b$\n" + A + "\x1b(\n",
         bytes({0xB0, 0xA1, '\n', 0x30, 0x21, '\n'})}), caseName);

// Unlike EUC output, SO and SI are copied, but the byte after SO still becomes katakana ('1' →
// B1). After SI, an open two-byte mode resumes, so A after it is kanji. Row 0x47 − 0x20 = 39 of
// plane 2 has no pair, so it gives '?'.
INSTANTIATE_TEST_SUITE_P(JisToSjis, ConversionTable, ::testing::Values(
    Case{"new JIS", eceNewJIS, eceSJIS, "\x1b$B" + A + "\x1b(Ja", bytes({0x88, 0x9F, 'a'})},
    Case{"old JIS", eceOldJIS, eceSJIS, "\x1b$@" + A + "\x1b(J", bytes({0x88, 0x9F})},
    Case{"plane 2", eceNewJIS, eceSJIS, "\x1b$(P!!", bytes({0xF0, 0x40})},
    Case{"plane 2 row without a form", eceNewJIS, eceSJIS, "\x1b$(PGO\x1b(BAB", "?AB"},
    Case{"shift bytes pass in one-byte mode", eceNewJIS, eceSJIS, "\x0e" "1\x0f" "1", bytes({0x0E, 0xB1, 0x0F, '1'})},
    Case{"katakana in two-byte mode", eceNewJIS, eceSJIS, "\x1b$B\x0e" "1\x0f" + A, bytes({0x0E, 0xB1, 0x0F, 0x88, 0x9F})},
    Case{"line end returns to one-byte", eceNewJIS, eceSJIS, "\x1b$B" + A + "\r" + A, bytes({0x88, 0x9F, '\r', 0x30, 0x21})}), caseName);

// Each two-byte run is wrapped in the target's designation and a closing ESC ( J, or ESC H for
// NEC. The closing sequence comes before a line end, not after it. A plane change writes the new
// designation directly. Half-width katakana are widened to two-byte JIS: 8E B1 → "%\"". A
// following 8E DE merges with 8E B6 into the single "%,". Katakana and kanji share one
// designation.
INSTANTIATE_TEST_SUITE_P(EucToJis, ConversionTable, ::testing::Values(
    Case{"new JIS", eceEUC, eceNewJIS, bytes({0xB0, 0xA1, 'a'}), "\x1b$B" + A + "\x1b(Ja"},
    Case{"old JIS", eceEUC, eceOldJIS, bytes({0xB0, 0xA1}), "\x1b$@" + A + "\x1b(J"},
    Case{"NEC JIS", eceEUC, eceNECJIS, bytes({0xB0, 0xA1}), "\x1bK" + A + "\x1bH"},
    Case{"line end leaves two-byte mode", eceEUC, eceNewJIS, bytes({0xB0, 0xA1, '\n'}), "\x1b$B" + A + "\x1b(J\n"},
    Case{"plane 2 gets its own designation", eceEUC, eceNewJIS, bytes({0x8F, 0xA1, 0xA1}), "\x1b$(P!!\x1b(J"},
    Case{"planes 1, 2, 1", eceEUC, eceNewJIS, bytes({0xB0, 0xA1, 0x8F, 0xA1, 0xA1, 0xB0, 0xA1}),
         "\x1b$B" + A + "\x1b$(P!!\x1b$B" + A + "\x1b(J"},
    Case{"half-width katakana widened", eceEUC, eceNewJIS, bytes({0x8E, 0xB1}), "\x1b$B%\"\x1b(J"},
    Case{"voiced mark combines", eceEUC, eceNewJIS, bytes({0x8E, 0xB6, 0x8E, 0xDE}), "\x1b$B%,\x1b(J"},
    Case{"katakana then kanji", eceEUC, eceNewJIS, bytes({0x8E, 0xB1, 0xB0, 0xA1}), "\x1b$B%\"" + A + "\x1b(J"}), caseName);

// A voiced or semi-voiced mark merges with ka, u and ha into ga, vu and pa. After a, which has no
// voiced form, the mark stays a separate character "!+". A pair with no JIS form closes two-byte
// mode before its '?'.
INSTANTIATE_TEST_SUITE_P(SjisToJis, ConversionTable, ::testing::Values(
    Case{"new JIS", eceSJIS, eceNewJIS, bytes({0x88, 0x9F, 'a'}), "\x1b$B" + A + "\x1b(Ja"},
    Case{"ka + voiced mark is ga", eceSJIS, eceNewJIS, bytes({0xB6, 0xDE}), "\x1b$B%,\x1b(J"},
    Case{"u + voiced mark is vu", eceSJIS, eceNewJIS, bytes({0xB3, 0xDE}), "\x1b$B%t\x1b(J"},
    Case{"ha + semi-voiced mark is pa", eceSJIS, eceNewJIS, bytes({0xCA, 0xDF}), "\x1b$B%Q\x1b(J"},
    Case{"a + voiced mark stays two", eceSJIS, eceNewJIS, bytes({0xB1, 0xDE}), "\x1b$B%\"!+\x1b(J"},
    Case{"ends in katakana", eceSJIS, eceNewJIS, bytes({'x', 0xB1}), "x\x1b$B%\"\x1b(J"},
    Case{"? leaves two-byte mode", eceSJIS, eceNewJIS, bytes({0x88, 0x9F, 0xF0, 0x40, 'a'}), "\x1b$B" + A + "\x1b(J?a"},
    Case{"line end leaves two-byte mode", eceSJIS, eceNewJIS, bytes({0x88, 0x9F, '\r', '\n'}), "\x1b$B" + A + "\x1b(J\r\n"},
    Case{"NEC JIS", eceSJIS, eceNECJIS, bytes({0x88, 0x9F}), "\x1bK" + A + "\x1bH"}), caseName);

// Output always carries the target kind's own designation. A designation repeated in the input is
// written once. A two-byte mode still open at the end, or at a line end, is closed. The plane-2
// designation is kept unchanged in old-JIS output.
INSTANTIATE_TEST_SUITE_P(JisToJis, ConversionTable, ::testing::Values(
    Case{"old to new", eceOldJIS, eceNewJIS, "\x1b$@" + A + "\x1b(J", "\x1b$B" + A + "\x1b(J"},
    Case{"new to NEC", eceNewJIS, eceNECJIS, "\x1b$B" + A + "\x1b(Ba", "\x1bK" + A + "\x1bHa"},
    Case{"new to old", eceNewJIS, eceOldJIS, "\x1b$B" + A, "\x1b$@" + A + "\x1b(J"},
    Case{"plane 2 kept", eceNewJIS, eceOldJIS, "\x1b$(P!!", "\x1b$(P!!\x1b(J"},
    Case{"repeated designation written once", eceNewJIS, eceNewJIS, "\x1b$B" + A + "\x1b$B" + A, "\x1b$B" + A + A + "\x1b(J"},
    Case{"line end leaves two-byte mode", eceNewJIS, eceNewJIS, "\x1b$B" + A + "\nx", "\x1b$B" + A + "\x1b(J\nx"},
    Case{"cut character keeps the escape", eceNewJIS, eceNewJIS, "\x1b$B0\x1b(Jx", "\x1b$B0\x1b(Jx"}), caseName);

// When either side is eceNone, or both sides are one kind, the bytes pass unchanged, even invalid
// ones like 8E FF and F0 40.
INSTANTIATE_TEST_SUITE_P(Copies, ConversionTable, ::testing::Values(
    Case{"Shift_JIS to none", eceSJIS, eceNone, bytes({0x88, 0x9F, 0xB1}), bytes({0x88, 0x9F, 0xB1})},
    Case{"none to JIS", eceNone, eceNewJIS, bytes({0xB0, 0xA1}), bytes({0xB0, 0xA1})},
    Case{"EUC to EUC", eceEUC, eceEUC, bytes({0x8E, 0xFF}), bytes({0x8E, 0xFF})},
    Case{"Shift_JIS to Shift_JIS", eceSJIS, eceSJIS, bytes({0xF0, 0x40}), bytes({0xF0, 0x40})}), caseName);

TEST(JisArithmetic, PlaneTwoToShiftJisStaysInByteRange)
{
    // Every plane-2 cell through EUC -> Shift_JIS: a pair with lead byte
    // 0xF0-0xFC and a trail byte, or '?'; the pairs of distinct cells
    // differ, and the rows of JIS X 0213 plane 2 (26 of them) have pairs.
    std::set<std::string> pairs;
    // Counts the rows whose 94 cells all give pairs. The check below each row forbids a row that
    // is only partly mapped.
    int rowsWithPairs = 0;
    for (int row = 1; row <= 94; ++row) {
        int cellsWithPairs = 0;
        for (int cell = 1; cell <= 94; ++cell) {
            // Bytes 0xA0 + row and 0xA0 + cell span A1–FE. The trailing 'z' shows that the pair or
            // '?' consumed exactly the three-byte character and nothing after it.
            const std::string sjis = translate(bytes({0x8F, 0xA0 + row, 0xA0 + cell, 'z'}), eceEUC, eceSJIS);
            SCOPED_TRACE(std::to_string(row) + "-" + std::to_string(cell) + ": " + hex(sjis));
            if (sjis == "?z")
                continue;
            ASSERT_EQ(sjis.size(), 3u);
            EXPECT_GE(static_cast<unsigned char>(sjis[0]), 0xF0);
            EXPECT_LE(static_cast<unsigned char>(sjis[0]), 0xFC);
            EXPECT_GE(static_cast<unsigned char>(sjis[1]), 0x40);
            EXPECT_EQ(sjis[2], 'z');
            // A failed insert would mean two distinct cells share one Shift_JIS pair.
            EXPECT_TRUE(pairs.insert(sjis).second);
            ++cellsWithPairs;
        }
        EXPECT_TRUE(cellsWithPairs == 0 || cellsWithPairs == 94) << row;
        rowsWithPairs += cellsWithPairs == 94;
    }
    EXPECT_EQ(rowsWithPairs, 26);
    // The same through JIS.
    for (int row = 1; row <= 94; ++row) {
        // The JIS form of the row's first cell: row byte 0x20 + row and cell byte 0x21, which must
        // convert exactly as the EUC path does.
        const std::string jis = "\x1b$(P" + bytes({0x20 + row, 0x21}) + "\x1b(Bz";
        const std::string fromEuc = translate(bytes({0x8F, 0xA0 + row, 0xA1, 'z'}), eceEUC, eceSJIS);
        EXPECT_EQ(hex(translate(jis, eceNewJIS, eceSJIS)), hex(fromEuc)) << row;
    }
}

TEST(JisArithmetic, EscapeTablesOfTheThreeKinds)
{
    // Sentinel strings show that a call for EUC leaves the table untouched, so sequences[0] stays
    // "x".
    JisEscapeTable table = {{"x", "y", "z"}};
    jisEscapeTable(eceEUC, table);
    EXPECT_STREQ(table.sequences[0], "x");
    jisEscapeTable(eceOldJIS, table);
    // Entry 0 holds the one-byte designation and entry 1 the two-byte one, without the leading
    // ESC.
    EXPECT_STREQ(table.sequences[0], "(J");
    EXPECT_STREQ(table.sequences[1], "$@");
    jisEscapeTable(eceNECJIS, table);
    EXPECT_STREQ(table.sequences[0], "H");
    EXPECT_STREQ(table.sequences[1], "K");
    EXPECT_EQ(jisEscapeTableOf(eceUTF), nullptr);

    StringDestination out;
    // Writes entry 1 with ESC put in front.
    writeJisEscape(out, *jisEscapeTableOf(eceNewJIS), 1);
    EXPECT_STREQ(out.text().c_str(), "\x1b$B");
}

TEST(JisArithmetic, EscapeReaderModes)
{
    // readJisEscape reads the bytes after ESC and returns 0 for one-byte, 1 for plane 1 and 2 for
    // plane 2. Input that is cut or unknown gives 0. A control byte cutting a sequence stays
    // unread, so the line end or the next ESC still takes effect.
    struct EscapeCase {
        const char* rest;  // the bytes after ESC
        int mode;
        const char* left;  // what is still unread afterwards
    } cases[] = {
        {"$Bx", 1, "x"}, {"$@x", 1, "x"}, {"$(Ox", 1, "x"}, {"$(Qx", 1, "x"}, {"$(Px", 2, "x"},
        {"$(Dx", 0, "x"}, {"(Jx", 0, "x"}, {"(Bx", 0, "x"}, {"Kx", 1, "x"}, {"Hx", 0, "x"},
        {"\nx", 0, "\nx"}, {"", 0, ""}, {"$", 0, ""}, {"$(", 0, ""},
        // A cut sequence leaves a control byte behind it unread.
        {"$\nx", 0, "\nx"}, {"$(\nx", 0, "\nx"}, {"(\rx", 0, "\rx"}, {"$\x1b$Bx", 0, "\x1b$Bx"},
    };
    for (const EscapeCase& c : cases) {
        StringSource source;
        source.setText(CowString(c.rest));
        EXPECT_EQ(readJisEscape(source), c.mode) << c.rest;
        std::string left;
        // Drains the source to endOfSource to see exactly which bytes the reader left.
        for (std::uint32_t b = source.Get(); b != endOfSource; b = source.Get())
            left.push_back(static_cast<char>(b));
        EXPECT_EQ(left, c.left) << c.rest;
    }
    StringSource designation;
    designation.setText(CowString("(P"));
    // Reads the part after ESC $, so "(P" alone means plane 2.
    EXPECT_EQ(readJisDesignation(designation), 2);
}

TEST(JisArithmetic, HalfWidthLookaheadOnASource)
{
    // On entry first holds the half-width byte. On return first and second hold the Shift_JIS
    // full-width pair. form tells how a following mark looks: bare DE/DF for Shift_JIS,
    // 8E-prefixed for EUC, while form 0 never looks ahead. So B6 before DE gives 83 4B, B6 alone
    // gives 83 4A, and CA before 8E DF gives 83 70. A byte that is not a mark, even a lone 8E,
    // stays unread.
    struct LookCase {
        int form;
        std::string input;  // what follows the katakana byte
        int kana;
        int first, second;
        std::string left;
    } cases[] = {
        {halfWidthFromSjis, bytes({0xDE, 'x'}), 0xB6, 0x83, 0x4B, "x"},
        {halfWidthFromSjis, bytes({'x'}), 0xB6, 0x83, 0x4A, "x"},
        {halfWidthFromSjis, "", 0xB6, 0x83, 0x4A, ""},
        {halfWidthFromEuc, bytes({0x8E, 0xDF, 'x'}), 0xCA, 0x83, 0x70, "x"},
        {halfWidthFromEuc, bytes({0x8E, 0xB1}), 0xCA, 0x83, 0x6E, bytes({0x8E, 0xB1})},
        {halfWidthFromEuc, bytes({0x8E}), 0xCA, 0x83, 0x6E, bytes({0x8E})},
        {0, bytes({0xDE}), 0xB6, 0x83, 0x4A, bytes({0xDE})},
    };
    for (const LookCase& c : cases) {
        StringSource source;
        source.setText(CowString(c.input.data(), c.input.size()));
        std::uint32_t first = static_cast<std::uint32_t>(c.kana);
        std::uint32_t second = 0;
        halfWidthToFullWidth(source, first, second, c.form);
        EXPECT_EQ(first, static_cast<std::uint32_t>(c.first)) << hex(c.input);
        EXPECT_EQ(second, static_cast<std::uint32_t>(c.second)) << hex(c.input);
        std::string left;
        for (std::uint32_t b = source.Get(); b != endOfSource; b = source.Get())
            left.push_back(static_cast<char>(b));
        EXPECT_EQ(hex(left), hex(c.left));
    }
}

// Every JIS X 0208 character of Shift_JIS, with ASCII and line ends
// between groups so that the writers switch modes often.
std::string allSjisKanjiText()
{
    // Leads 81–9F and E0–EF with trails 40–FC except 7F: 47 × 188 = 8836 pairs.
    std::string text;
    int n = 0;
    for (int lead = 0x81; lead <= 0xEF; ++lead) {
        // A0–DF are single half-width katakana bytes, not leads.
        if (lead >= 0xA0 && lead < 0xE0)
            continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail == 0x7F)
                continue;
            text += bytes({lead, trail});
            // An 'a' after every 7th pair and a line end after every 50th force mode switches
            // inside two-byte runs.
            if (++n % 7 == 0)
                text += "a";
            if (n % 50 == 0)
                text += "\n";
        }
    }
    return text;
}

// Every EUC character of both planes, mixed with ASCII likewise.
std::string allEucText()
{
    // 2 × 94 × 94 = 17672 characters, plane 2 prefixed with 0x8F, with a 'b' after every 5th and
    // CR LF after every 40th.
    std::string text;
    int n = 0;
    for (int plane = 1; plane <= 2; ++plane)
        for (int row = 0xA1; row <= 0xFE; ++row)
            for (int cell = 0xA1; cell <= 0xFE; ++cell) {
                if (plane == 2)
                    text += bytes({0x8F});
                text += bytes({row, cell});
                if (++n % 5 == 0)
                    text += "b";
                if (n % 40 == 0)
                    text += "\r\n";
            }
    return text;
}

TEST(RoundTrips, ShiftJisThroughEveryJisKindAndEuc)
{
    const std::string sjis = allSjisKanjiText();
    // Shift_JIS and EUC must map one to one for every pair in the text.
    const std::string euc = translate(sjis, eceSJIS, eceEUC);
    EXPECT_EQ(translate(euc, eceEUC, eceSJIS), sjis);
    for (EncodingKind kind : {eceOldJIS, eceNewJIS, eceNECJIS}) {
        SCOPED_TRACE(encodingName(kind));
        const std::string jis = translate(sjis, eceSJIS, kind);
        for (unsigned char c : jis)
            ASSERT_LT(c, 0x80);  // 7-bit
        EXPECT_EQ(translate(jis, kind, eceSJIS), sjis);
        EXPECT_EQ(translate(jis, kind, eceEUC), euc);
        // EUC → JIS must give the very bytes that Shift_JIS → JIS gave, so both writers emit
        // identical escapes and mode switches.
        EXPECT_EQ(translate(euc, eceEUC, kind), jis);
    }
}

TEST(RoundTrips, EucOfBothPlanesThroughEveryJisKind)
{
    const std::string euc = allEucText();
    for (EncodingKind kind : {eceOldJIS, eceNewJIS, eceNECJIS}) {
        SCOPED_TRACE(encodingName(kind));
        const std::string jis = translate(euc, eceEUC, kind);
        EXPECT_EQ(translate(jis, kind, eceEUC), euc);
        for (EncodingKind other : {eceOldJIS, eceNewJIS, eceNECJIS})
            EXPECT_EQ(translate(translate(jis, kind, other), other, eceEUC), euc);
    }
}

// A sink that refuses to grow without bound, so that a runaway converter
// fails instead of eating the machine's memory.
class BoundedDestination : public StringDestination {
public:
    void write(const unsigned char* data, std::size_t n) override
    {
        // The cap is 1 << 20 = 1048576 bytes. The exception travels through the future and is
        // rethrown by get.
        if (text().length() + n > 1 << 20)
            throw std::runtime_error("runaway output");
        StringDestination::write(data, n);
    }
};

// Runs a conversion in a thread and gives it a few seconds to end. A
// conversion that loops cannot be stopped, so the test program ends.
std::string mustEnd(const std::string& input, EncodingKind from, EncodingKind to)
{
    auto conversion = std::async(std::launch::async, [input, from, to]() {
        StringSource source;
        source.setText(CowString(input.data(), input.size()));
        BoundedDestination destination;
        translateEncoding(source, destination, from, to);
        return std::string(destination.text().c_str(), destination.text().length());
    });
    // A future from std::async waits for its thread when destroyed, so a looping conversion would
    // hang the test. std::_Exit ends the process without running destructors.
    if (conversion.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        std::fprintf(stderr, "conversion of %s from %d to %d does not end\n", hex(input).c_str(), from, to);
        std::_Exit(1);
    }
    // Rethrows a runaway-output exception inside the test.
    return conversion.get();
}

TEST(Termination, ShiftJisToJisEndingInHalfWidthKatakana)
{
    for (EncodingKind kind : {eceOldJIS, eceNewJIS, eceNECJIS}) {
        // A lone final B1 must give the same as the full-width 83 41. In B6 DE CA the pair merges
        // into ga, and the final CA, with nothing after it, becomes plain ha.
        EXPECT_EQ(hex(mustEnd(bytes({0xB1}), eceSJIS, kind)),
                  hex(translate(bytes({0x83, 0x41}), eceSJIS, kind)));
        EXPECT_EQ(hex(mustEnd(bytes({0xB6, 0xDE, 0xCA}), eceSJIS, kind)),
                  hex(translate(bytes({0x83, 0x4B, 0x83, 0x6E}), eceSJIS, kind)));
    }
}

TEST(Termination, EucToJisEndingInHalfWidthKatakana)
{
    EXPECT_EQ(mustEnd(bytes({0x8E, 0xB1}), eceEUC, eceNewJIS), "\x1b$B%\"\x1b(J");
    // A lone 8E at the end is copied after the closing escape.
    EXPECT_EQ(mustEnd(bytes({0x8E, 0xB1, 0x8E}), eceEUC, eceNewJIS), "\x1b$B%\"\x1b(J" + bytes({0x8E}));
}

TEST(Termination, InputEndingInsideACharacter)
{
    // Each input is cut inside a character or an escape, and 11 inputs × 36 kind pairs are run.
    // Only that each conversion ends is checked.
    const std::string cut[] = {bytes({0x88}), bytes({0xF0}), bytes({0xB0}), bytes({0x8E}), bytes({0x8F}),
                               bytes({0x8F, 0xA1}), "\x1b", "\x1b$", "\x1b$(", "\x1b(", "\x1b$B0"};
    const EncodingKind kinds[] = {eceNone, eceEUC, eceSJIS, eceOldJIS, eceNewJIS, eceNECJIS};
    for (const std::string& input : cut)
        for (EncodingKind from : kinds)
            for (EncodingKind to : kinds)
                mustEnd(input, from, to);
}

TEST(Termination, RandomBytesBetweenEveryPairOfKinds)
{
    // The fixed seed makes a failing input repeat on every run. The range starts at 1, so NUL is
    // never drawn.
    std::mt19937 random(4711);
    std::uniform_int_distribution<int> byte(1, 255);
    const EncodingKind kinds[] = {eceNone, eceEUC, eceSJIS, eceOldJIS, eceNewJIS, eceNECJIS};
    for (int round = 0; round < 40; ++round) {
        std::string input;
        // Lengths run 1, 8, …, 1 + 39 × 7 = 274.
        const int length = 1 + round * 7;
        for (int i = 0; i < length; ++i) {
            // Bias towards the bytes that steer the converters.
            const int pick = byte(random);
            // A pick of 1–23 is replaced by entry pick % 14 of the steering bytes. So ESC,
            // designation letters, SO/SI, line ends, 8E, 8F and the voiced marks appear far more
            // often than chance.
            input.push_back(static_cast<char>(pick < 24 ? "\x1b$(BK@P\x0e\x0f\n\x8e\x8f\xde\xdf"[pick % 14] : pick));
        }
        for (EncodingKind from : kinds)
            for (EncodingKind to : kinds) {
                const std::string output = mustEnd(input, from, to);
                // Every byte gives at most a pair plus a designation.
                EXPECT_LE(output.size(), input.size() * 8 + 8);
            }
    }
}

}  // namespace

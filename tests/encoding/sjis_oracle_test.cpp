// The Shift_JIS <-> EUC arithmetic checked against outside converters over
// every cell: glibc's iconv (CP932, EUC-JP-MS, the JIS X 0213 pair) and
// Qt's codecs. One iconv run per table keeps this fast.

#include <gtest/gtest.h>

#include <QString>
#include <map>
#include <string>
#include <vector>

#include "ConversionHelpers.h"
#include "encoding/JisArithmetic.h"
#include "encoding/JisConverters.h"

using namespace enctest;

namespace {

struct Cell {
    std::string sjis;
    QString unicode;  // what iconv -f CP932 makes of it
};

// A line of `iconv -c` output holds a defined double-byte cell when it is
// one non-ASCII character that is not a half-width katakana (iconv -c drops
// an undefined lead byte and may decode the trail byte alone).
bool holdsOneCharacter(const QString& line)
{
    const QVector<uint> ucs = line.toUcs4();
    return ucs.size() == 1 && ucs[0] >= 0x80 && !(ucs[0] >= 0xFF61 && ucs[0] <= 0xFF9F);
}

std::vector<std::string> allDoubleByteSjisCells()
{
    std::vector<std::string> cells;
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (lead >= 0xA0 && lead <= 0xDF)
            continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail)
            if (trail != 0x7F)
                cells.push_back(bytes({lead, trail}));
    }
    return cells;
}

QByteArray joinLines(const std::vector<std::string>& items)
{
    QByteArray joined;
    for (const std::string& item : items) {
        joined.append(item.data(), static_cast<int>(item.size()));
        joined.append('\n');
    }
    return joined;
}

// Every double-byte cell that CP932 defines, with its character.
std::vector<Cell> definedCp932Cells()
{
    const std::vector<std::string> candidates = allDoubleByteSjisCells();
    bool ok = false;
    const QStringList lines = iconvLines(joinLines(candidates), "CP932", &ok);
    EXPECT_TRUE(ok) << "iconv could not be run";
    EXPECT_GE(lines.size(), static_cast<int>(candidates.size()));
    std::vector<Cell> cells;
    for (std::size_t i = 0; ok && i < candidates.size() && static_cast<int>(i) < lines.size(); ++i)
        if (holdsOneCharacter(lines[static_cast<int>(i)]))
            cells.push_back({candidates[i], lines[static_cast<int>(i)]});
    return cells;
}

std::string sjisToEuc(const std::string& s)
{
    return translate(s, eceSJIS, eceEUC);
}

}  // namespace

TEST(SjisOracle, EveryCp932CellConvertsToTheSameCharacterInEuc)
{
    const std::vector<Cell> cells = definedCp932Cells();
    ASSERT_GT(cells.size(), 7000u);  // JIS X 0208 alone has 6879 characters

    std::vector<std::string> eucOfCells;
    for (const Cell& cell : cells)
        eucOfCells.push_back(sjisToEuc(cell.sjis));
    bool ok = false;
    const QStringList eucMs = iconvLines(joinLines(eucOfCells), "EUC-JP-MS", &ok);
    ASSERT_TRUE(ok);
    ASSERT_GE(eucMs.size(), static_cast<int>(cells.size()));

    int checkedByQt = 0;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const Cell& cell = cells[i];
        const std::string& euc = eucOfCells[i];
        const unsigned char lead = static_cast<unsigned char>(cell.sjis[0]);
        SCOPED_TRACE("SJIS " + hex(cell.sjis) + " -> EUC " + hex(euc) + ", CP932 gives " +
                     codepoints(cell.unicode));
        if (lead >= 0xF0) {
            // User-defined and IBM extension rows have no EUC form here.
            EXPECT_EQ(euc, "?");
            continue;
        }
        ASSERT_EQ(euc.size(), 2u);
        const unsigned char eucLead = static_cast<unsigned char>(euc[0]);
        if (eucLead > 0xF4) {
            // CP932's NEC-selected IBM rows (ED, EE) land on EUC rows F9-FC,
            // which EUC-JP-MS keeps for user-defined characters: no outside
            // reference there, but the way back must be exact.
            EXPECT_EQ(translate(euc, eceEUC, eceSJIS), cell.sjis);
            continue;
        }
        // The EUC references on rows A1-F4: glibc's EUC-JP-MS and Qt's EUC-JP.
        EXPECT_EQ(codepoints(eucMs[static_cast<int>(i)]), codepoints(cell.unicode));
        {
            bool valid = false;
            const QString decoded = qtDecode("EUC-JP", euc, &valid);
            EXPECT_TRUE(valid);
            EXPECT_EQ(codepoints(decoded), codepoints(cell.unicode));
            ++checkedByQt;
        }
    }
    EXPECT_GT(checkedByQt, 6900);  // JIS X 0208 and the NEC row 13
}

TEST(SjisOracle, QtShiftJisAgreesWithCp932OnTheConvertedRows)
{
    // The second reference named for the Shift_JIS side.
    for (const Cell& cell : definedCp932Cells()) {
        const unsigned char lead = static_cast<unsigned char>(cell.sjis[0]);
        if (lead >= 0xF0)
            continue;
        SCOPED_TRACE("SJIS " + hex(cell.sjis));
        EXPECT_EQ(codepoints(qtDecode("Shift_JIS", cell.sjis)), codepoints(cell.unicode));
    }
}

TEST(SjisOracle, HalfWidthKatakanaBecomeSingleShiftedEuc)
{
    std::vector<std::string> eucs;
    for (int kana = 0xA1; kana <= 0xDF; ++kana) {
        const std::string euc = sjisToEuc(bytes({kana}));
        ASSERT_EQ(euc, bytes({0x8E, kana}));
        eucs.push_back(euc);
    }
    bool ok = false;
    const QStringList eucMs = iconvLines(joinLines(eucs), "EUC-JP-MS", &ok);
    ASSERT_TRUE(ok);
    for (int kana = 0xA1; kana <= 0xDF; ++kana) {
        const QString expected = qtDecode("Shift_JIS", bytes({kana}));
        EXPECT_EQ(codepoints(eucMs[kana - 0xA1]), codepoints(expected));
        EXPECT_EQ(codepoints(qtDecode("EUC-JP", eucs[static_cast<std::size_t>(kana - 0xA1)])),
                  codepoints(expected));
    }
}

TEST(SjisOracle, EveryEucJpMsPlaneOneCellConvertsBackToTheSameCharacter)
{
    std::vector<std::string> eucCells;
    for (int lead = 0xA1; lead <= 0xFE; ++lead)
        for (int trail = 0xA1; trail <= 0xFE; ++trail)
            eucCells.push_back(bytes({lead, trail}));
    bool ok = false;
    const QStringList reference = iconvLines(joinLines(eucCells), "EUC-JP-MS", &ok);
    ASSERT_TRUE(ok);
    std::vector<std::string> sjisOfCells;
    std::vector<QString> expected;
    for (std::size_t i = 0; i < eucCells.size(); ++i) {
        const unsigned char lead = static_cast<unsigned char>(eucCells[i][0]);
        // Rows F5-FE are EUC-JP-MS's user-defined area, which CP932 puts at
        // lead bytes F0-F9, outside the arithmetic.
        if (lead >= 0xF5)
            continue;
        if (!holdsOneCharacter(reference[static_cast<int>(i)]))
            continue;
        sjisOfCells.push_back(translate(eucCells[i], eceEUC, eceSJIS));
        expected.push_back(reference[static_cast<int>(i)]);
    }
    ASSERT_GT(sjisOfCells.size(), 6900u);
    const QStringList cp932 = iconvLines(joinLines(sjisOfCells), "CP932", &ok);
    ASSERT_TRUE(ok);
    for (std::size_t i = 0; i < sjisOfCells.size(); ++i) {
        SCOPED_TRACE("SJIS " + hex(sjisOfCells[i]));
        EXPECT_EQ(codepoints(cp932[static_cast<int>(i)]), codepoints(expected[i]));
    }
}

TEST(SjisOracle, ArithmeticMatchesJisX0213OnBothPlanes)
{
    // Every Shift_JIS-2004 cell, plane 2 included, against glibc's
    // SHIFT_JISX0213 and EUC-JISX0213 tables.
    const std::vector<std::string> candidates = allDoubleByteSjisCells();
    bool ok = false;
    const QStringList sjisLines = iconvLines(joinLines(candidates), "SHIFT_JISX0213", &ok);
    ASSERT_TRUE(ok);
    std::vector<std::string> eucOfCells;
    std::vector<QString> expected;
    int planeTwo = 0;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const QString& line = sjisLines[static_cast<int>(i)];
        const QVector<uint> ucs = line.toUcs4();
        // Some JIS X 0213 cells are two code points (a base and a mark).
        if (ucs.isEmpty() || ucs.size() > 2 || ucs[0] < 0x80 || (ucs[0] >= 0xFF61 && ucs[0] <= 0xFF9F))
            continue;
        std::uint32_t first = static_cast<unsigned char>(candidates[i][0]);
        std::uint32_t second = static_cast<unsigned char>(candidates[i][1]);
        const int plane = sjisPairToJis(first, second);
        ASSERT_TRUE(first >= 0x21 && first <= 0x7E && second >= 0x21 && second <= 0x7E)
            << hex(candidates[i]);
        std::uint32_t backFirst = first;
        std::uint32_t backSecond = second;
        jisPairToSjis(plane, backFirst, backSecond);
        EXPECT_EQ(bytes({static_cast<int>(backFirst), static_cast<int>(backSecond)}), candidates[i]);
        std::string euc = plane == 2 ? bytes({0x8F}) : std::string();
        euc += bytes({static_cast<int>(first | 0x80), static_cast<int>(second | 0x80)});
        planeTwo += plane == 2;
        eucOfCells.push_back(euc);
        expected.push_back(line);
        if (plane == 2) {
            // The EUC -> Shift_JIS converter takes plane 2 the same way.
            EXPECT_EQ(translate(euc, eceEUC, eceSJIS), candidates[i]);
        }
    }
    EXPECT_GT(planeTwo, 2000);
    const QStringList eucLines = iconvLines(joinLines(eucOfCells), "EUC-JISX0213", &ok);
    ASSERT_TRUE(ok);
    for (std::size_t i = 0; i < eucOfCells.size(); ++i) {
        SCOPED_TRACE("EUC " + hex(eucOfCells[i]));
        EXPECT_EQ(codepoints(eucLines[static_cast<int>(i)]), codepoints(expected[i]));
    }
}

TEST(SjisOracle, HalfWidthKatakanaWidenToTheirCompatibilityForms)
{
    // Shift_JIS -> JIS -> Shift_JIS widens katakana; the result must be the
    // NFKC form, a kana and a following sound mark composed into one
    // character where Shift_JIS has that character.
    QTextCodec* sjis = QTextCodec::codecForName("Shift_JIS");
    ASSERT_NE(sjis, nullptr);
    for (int kana = 0xA1; kana <= 0xDF; ++kana) {
        for (int mark : {0, 0xDE, 0xDF}) {
            const std::string input = mark ? bytes({kana, mark}) : bytes({kana});
            const std::string jis = translate(input, eceSJIS, eceNewJIS);
            const std::string wide = translate(jis, eceNewJIS, eceSJIS);
            SCOPED_TRACE("SJIS " + hex(input) + " -> JIS " + hex(jis) + " -> SJIS " + hex(wide));
            QString want;
            for (int b : {kana, mark}) {
                if (!b)
                    continue;
                if (b == 0xDE)
                    want += QChar(0x309B);  // the spacing marks, as Shift_JIS has them
                else if (b == 0xDF)
                    want += QChar(0x309C);
                else
                    want += qtDecode("Shift_JIS", bytes({b})).normalized(QString::NormalizationForm_KC);
            }
            const QString composed = qtDecode("Shift_JIS", input).normalized(QString::NormalizationForm_KC);
            if (mark && kana < 0xDE && composed.size() == 1 && sjis->canEncode(composed))
                want = composed;
            EXPECT_EQ(codepoints(qtDecode("Shift_JIS", wide)), codepoints(want));
        }
    }
}

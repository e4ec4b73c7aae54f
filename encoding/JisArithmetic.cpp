/*
 * Holds the fixed data and byte arithmetic that the JIS, EUC-JP and Shift_JIS converters share:
 * the per-kind escape tables, the mapping of JIS row/cell pairs to Shift_JIS pairs and back, and
 * the full-width pairs of half-width katakana. The functions taking a Source wrap it in a
 * SourceInput and delegate to the jisinput routines.
 */
#include "encoding/JisArithmetic.h"

#include "encoding/JisInput.h"

namespace {

// Plane 2 is designated with ESC $ ( P in every kind: an empty sequence
// (ESC alone) would swallow the first byte of the character behind it.
const JisEscapeTable oldJisTable = {{"(J", "$@", "$(P"}};
const JisEscapeTable newJisTable = {{"(J", "$B", "$(P"}};
const JisEscapeTable necJisTable = {{"H", "K", "$(P"}};

// Shift_JIS pairs of the full-width forms of the half-width katakana
// 0xA1-0xDF (their compatibility decompositions).
const unsigned char halfWidthTable[63][2] = {
    {0x81, 0x42}, {0x81, 0x75}, {0x81, 0x76}, {0x81, 0x41}, {0x81, 0x45}, {0x83, 0x92}, // A1-A6
    {0x83, 0x40}, {0x83, 0x42}, {0x83, 0x44}, {0x83, 0x46}, {0x83, 0x48}, {0x83, 0x83}, // A7-AC
    {0x83, 0x85}, {0x83, 0x87}, {0x83, 0x62}, {0x81, 0x5B}, {0x83, 0x41}, {0x83, 0x43}, // AD-B2
    {0x83, 0x45}, {0x83, 0x47}, {0x83, 0x49}, {0x83, 0x4A}, {0x83, 0x4C}, {0x83, 0x4E}, // B3-B8
    {0x83, 0x50}, {0x83, 0x52}, {0x83, 0x54}, {0x83, 0x56}, {0x83, 0x58}, {0x83, 0x5A}, // B9-BE
    {0x83, 0x5C}, {0x83, 0x5E}, {0x83, 0x60}, {0x83, 0x63}, {0x83, 0x65}, {0x83, 0x67}, // BF-C4
    {0x83, 0x69}, {0x83, 0x6A}, {0x83, 0x6B}, {0x83, 0x6C}, {0x83, 0x6D}, {0x83, 0x6E}, // C5-CA
    {0x83, 0x71}, {0x83, 0x74}, {0x83, 0x77}, {0x83, 0x7A}, {0x83, 0x7D}, {0x83, 0x7E}, // CB-D0
    {0x83, 0x80}, {0x83, 0x81}, {0x83, 0x82}, {0x83, 0x84}, {0x83, 0x86}, {0x83, 0x88}, // D1-D6
    {0x83, 0x89}, {0x83, 0x8A}, {0x83, 0x8B}, {0x83, 0x8C}, {0x83, 0x8D}, {0x83, 0x8F}, // D7-DC
    {0x83, 0x93}, {0x81, 0x4A}, {0x81, 0x4B},                                           // DD-DF
};

}  // namespace

// Returns a pointer into static storage, so it stays valid for every caller; eceUTF, eceInvalid
// and every other kind give null.
const JisEscapeTable* jisEscapeTableOf(EncodingKind kind)
{
    switch (kind) {
    case eceOldJIS:
        return &oldJisTable;
    case eceNewJIS:
        return &newJisTable;
    case eceNECJIS:
        return &necJisTable;
    default:
        return nullptr;
    }
}

// Copies the three pointers, not the strings; a kind without a table leaves the caller's table
// untouched.
void jisEscapeTable(EncodingKind kind, JisEscapeTable& table)
{
    if (const JisEscapeTable* found = jisEscapeTableOf(kind))
        table = *found;
}

void jisPairToSjis(int plane, std::uint32_t& first, std::uint32_t& second)
{
    const std::uint32_t j1 = first;
    const std::uint32_t j2 = second;
    const std::uint32_t row = j1 - 0x20;
    // Two rows share a lead byte. Example: plane 1, bytes 0x30 0x21 give row 16 and lead
    // (16+257)/2 = 0x88; 0x30 is even, so the trail is 0x21-0x20+158 = 0x9F. Rows past 62 move the
    // lead to 0xE0 and up.
    if (plane < 2)
        first = row <= 62 ? (row + 257) / 2 : (row + 385) / 2;
    else if (row < 8)
        first = (row + 479) / 2;
    else if (row < 78)
        first = (row + 473) / 2;
    else
        first = (row + 411) / 2;
    // Odd rows take the lower trail range and skip 0x7F: cell 0x5F gives 0x7E, and cell 0x60 gives
    // 0x80.
    if (j1 & 1)
        second = j2 <= 0x5F ? j2 - 0x20 + 63 : j2 - 0x20 + 64;
    else
        second = j2 - 0x20 + 158;
}

bool jisRowHasSjisForm(int plane, std::uint32_t first)
{
    if (first < 0x21 || first > 0x7E)
        return false;
    if (plane < 2)
        return true;
    const std::uint32_t row = first - 0x20;
    return row == 1 || (row >= 3 && row <= 5) || row == 8 || (row >= 12 && row <= 15) || row >= 78;
}

// Expects a valid pair with a lead byte from 0x81. base is the row before the pair's two rows, and
// the trail picks the odd or the even row. Example: 0x88 0x9F gives base 16, row byte 16+32 = 0x30
// and cell 0x9F-126 = 0x21.
int sjisPairToJis(std::uint32_t& first, std::uint32_t& second)
{
    const std::uint32_t s1 = first;
    const std::uint32_t s2 = second;
    std::uint32_t base;
    int plane = 2;
    if (s1 < 0xA0) {
        base = 2 * s1 - 256;
        plane = 1;
    } else if (s1 < 0xF0) {
        base = 2 * s1 - 384;
        plane = 1;
    } else if (s1 == 0xF0 && s2 < 0x9F) {
        base = 2;
    } else if (s1 <= 0xF3 || (s1 == 0xF4 && s2 < 0x9F)) {
        base = (s1 == 0xF1 || (s1 == 0xF2 && s2 < 0x9F)) ? 2 * s1 - 478 : 2 * s1 - 472;
    } else {
        base = 2 * s1 - 410;
    }
    if (s2 < 0x7F) {
        first = base + 31;
        second = s2 - 31;
    } else if (s2 >= 0x9F) {
        first = base + 32;
        second = s2 - 126;
    } else {
        first = base + 31;
        second = s2 - 32;
    }
    return plane;
}

bool halfWidthKanaToSjis(std::uint32_t kana, std::uint32_t& first, std::uint32_t& second)
{
    if (kana < 0xA1 || kana > 0xDF)
        return false;
    // Index 0 is 0xA1, so the 63 entries cover 0xA1-0xDF; the range check above keeps the index in
    // bounds.
    first = halfWidthTable[kana - 0xA1][0];
    second = halfWidthTable[kana - 0xA1][1];
    return true;
}

// Each of the three wrappers builds a SourceInput that lives only for the call.
void halfWidthToFullWidth(Source& source, std::uint32_t& first, std::uint32_t& second, int form)
{
    SourceInput in{source};
    jisinput::halfWidthToFullWidth(in, first, second, form);
}

int readJisEscape(Source& source)
{
    SourceInput in{source};
    return jisinput::readEscape(in);
}

int readJisDesignation(Source& source)
{
    SourceInput in{source};
    return jisinput::readDesignation(in);
}

/*
 * Finds the byte positions where a line may break in Japanese or single-byte text. The EUC tables
 * of characters that may not begin or end a line are turned once into Shift_JIS and JIS pairs, and
 * tablesFor picks the set for the kind. lineBreakPositions then scans the bytes once, tracking JIS
 * escape state, whether the last double-byte character forbids a break after it, and the previous
 * byte for breaks before a word that follows a blank.
 */
#include "encoding/LineBreaks.h"

#include <cstring>
#include <iostream>
#include <vector>

#include "encoding/CowString.h"
#include "encoding/JisArithmetic.h"
#include "encoding/TextHelpers.h"

namespace {

// Characters that may not begin a line, in EUC (つ and ° as listed).
const std::uint32_t noBeginEuc[][2] = {
    {0xA1, 0xA2}, {0xA1, 0xA3}, {0xA1, 0xA4}, {0xA1, 0xA5}, {0xA1, 0xA7}, {0xA1, 0xA8}, {0xA1, 0xA9},
    {0xA1, 0xAA}, {0xA1, 0xC7}, {0xA1, 0xC9}, {0xA1, 0xCB}, {0xA1, 0xCD}, {0xA1, 0xCF}, {0xA1, 0xD1},
    {0xA1, 0xD3}, {0xA1, 0xD5}, {0xA1, 0xD7}, {0xA1, 0xD9}, {0xA1, 0xDB}, {0xA1, 0xB9}, {0xA1, 0xBC},
    {0xA4, 0xA1}, {0xA4, 0xA3}, {0xA4, 0xA5}, {0xA4, 0xA7}, {0xA4, 0xA9}, {0xA4, 0xC4}, {0xA4, 0xE3},
    {0xA4, 0xE5}, {0xA4, 0xE7}, {0xA4, 0xEE}, {0xA5, 0xA1}, {0xA5, 0xA3}, {0xA5, 0xA5}, {0xA5, 0xA7},
    {0xA5, 0xA9}, {0xA5, 0xC3}, {0xA5, 0xE3}, {0xA5, 0xE5}, {0xA5, 0xE7}, {0xA5, 0xEE}, {0xA5, 0xF5},
    {0xA5, 0xF6}, {0xA1, 0xAB}, {0xA1, 0xEB}, {0xA1, 0xB3}, {0xA1, 0xB4}, {0xA1, 0xB5}, {0xA1, 0xB6},
    {0xA1, 0xBD}, {0xA1, 0xBE}, {0xA1, 0xEB}, {0xA1, 0xEC}, {0xA1, 0xED}, {0xA1, 0xEE}, {0xA1, 0xF3},
    {pairTableEnd, 0}};

// Characters that may not end a line, in EUC.
const std::uint32_t noEndEuc[][2] = {
    {0xA1, 0xC6}, {0xA1, 0xC8}, {0xA1, 0xCA}, {0xA1, 0xCC}, {0xA1, 0xCE}, {0xA1, 0xD0}, {0xA1, 0xD2},
    {0xA1, 0xD4}, {0xA1, 0xD6}, {0xA1, 0xD8}, {0xA1, 0xDA}, {0xA1, 0xEF}, {0xA1, 0xF0}, {0xA1, 0xF1},
    {0xA1, 0xF2}, {0xA1, 0xF7}, {0xA1, 0xF8}, {0xA2, 0xA9}, {0xA2, 0xF4}, {pairTableEnd, 0}};


// The same characters as pairs of another encoding.
template <class Convert>
std::vector<std::uint32_t> convertTable(const std::uint32_t (*euc)[2], Convert convert)
{
    std::vector<std::uint32_t> flat;
    for (; (*euc)[0] != pairTableEnd; ++euc) {
        // Masking off the high bit turns each EUC pair into its JIS pair, e.g. {0xA1, 0xA2}
        // becomes {0x21, 0x22}; convert then maps that onward, or leaves it as it is for the JIS
        // tables.
        std::uint32_t first = (*euc)[0] & 0x7F;
        std::uint32_t second = (*euc)[1] & 0x7F;
        convert(first, second);
        flat.push_back(first);
        flat.push_back(second);
    }
    // The end pair is added unconverted, so lookups stop at pairTableEnd just as in the EUC
    // tables.
    flat.push_back(pairTableEnd);
    flat.push_back(0);
    return flat;
}

struct BreakTables {
    CharacterPairTable noBegin;
    CharacterPairTable noEnd;
};

// The pointer aliases the vector's storage, so the vector must outlive the table; tablesFor passes
// only its static vectors.
CharacterPairTable asTable(const std::vector<std::uint32_t>& flat)
{
    return reinterpret_cast<CharacterPairTable>(flat.data());
}

// The converted vectors are static locals, built on the first call and shared after that; every
// kind other than Shift_JIS and JIS uses the EUC tables as written.
BreakTables tablesFor(EncodingKind kind)
{
    static const auto toSjis = [](std::uint32_t& a, std::uint32_t& b) { jisPairToSjis(1, a, b); };
    static const auto toJis = [](std::uint32_t&, std::uint32_t&) {};
    static const std::vector<std::uint32_t> noBeginSjis = convertTable(noBeginEuc, toSjis);
    static const std::vector<std::uint32_t> noEndSjis = convertTable(noEndEuc, toSjis);
    static const std::vector<std::uint32_t> noBeginJis = convertTable(noBeginEuc, toJis);
    static const std::vector<std::uint32_t> noEndJis = convertTable(noEndEuc, toJis);
    if (kind == eceSJIS)
        return {asTable(noBeginSjis), asTable(noEndSjis)};
    if (isJisKind(kind))
        return {asTable(noBeginJis), asTable(noEndJis)};
    return {noBeginEuc, noEndEuc};
}

bool inRange(unsigned c, unsigned low, unsigned high)
{
    return c >= low && c <= high;
}

}  // namespace

std::unique_ptr<int[]> lineBreakPositions(const char* text, EncodingKind kind, int& count)
{
    count = 0;
    if (!text)
        return nullptr;
    const std::size_t length = std::strlen(text);
    std::unique_ptr<int[]> positions(new int[length + 1]);
    const auto add = [&](std::size_t position) { positions[count++] = static_cast<int>(position); };
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
    const bool jis = isJisKind(kind);
    const bool japanese = kind == eceEUC || kind == eceSJIS || jis;
    const BreakTables tables = tablesFor(kind);

    bool breakAllowed = true;  // before the next character
    int previous = -1;         // the previous byte; -1 at the start
    bool twoByteMode = false;  // JIS
    bool roman = false;        // JIS: after ESC ( B
    std::size_t i = 0;
    // Example, EUC bytes A4 A2 A4 A4: neither pair is in noBegin, so breaks go at 0 and 2, and the
    // end adds 4, giving count 3.
    while (i < length) {
        const unsigned c = s[i];
        const int next = i + 1 < length ? s[i + 1] : -1;
        // ESC $ x and ESC ( x are skipped as three bytes and set double-byte mode; NEC ESC K and
        // ESC H are two bytes; any other ESC is skipped alone.
        if (jis && c == 27) {
            if (next == '$' || next == '(') {
                twoByteMode = next == '$';
                roman = next == '(' && i + 2 < length && s[i + 2] == 'B';
                i += 3;
            } else if (kind == eceNECJIS && (next == 'K' || next == 'H')) {
                twoByteMode = next == 'K';
                i += 2;
            } else {
                std::cerr << "Invalid esc sequence" << std::endl;
                ++i;
            }
            continue;
        }
        bool twoByte = false;
        if (kind == eceEUC)
            twoByte = c == 0x8E || inRange(c, 0xA1, 0xFE);
        else if (kind == eceSJIS)
            twoByte = inRange(c, 0x81, 0x9F) || inRange(c, 0xE0, 0xFC);
        else if (jis)
            twoByte = twoByteMode && c != '\n' && c != '\r';
        if (twoByte) {
            // A pair counts as listed when pairInTable gives 0; a lead byte with no byte after it
            // is never listed.
            const bool mayNotBegin = next >= 0 && pairInTable(c, static_cast<std::uint32_t>(next), tables.noBegin) == 0;
            if (breakAllowed && !mayNotBegin)
                add(i);
            // A pair from noEnd blocks a break before a following double-byte character or
            // half-width kana byte.
            breakAllowed = !(next >= 0 && pairInTable(c, static_cast<std::uint32_t>(next), tables.noEnd) == 0);
            previous = next;
            i += 2;
            continue;
        }
        // Bytes 0xA1 to 0xDF in Shift_JIS, or outside JIS double-byte mode, each allow a break
        // unless the last pair forbids it.
        if ((kind == eceSJIS || (jis && !twoByteMode)) && inRange(c, 0xA1, 0xDF)) {
            if (breakAllowed)
                add(i);
        } else if (japanese) {
            // In JIS, punctuation suppresses the break only after ESC ( B.
            const bool punctuation = isPunctBeforeSpace(static_cast<int>(c), next) && (!jis || roman);
            if (previous >= 0 && isBlank(previous) && !isBlank(static_cast<int>(c)) && !punctuation)
                add(i);
        } else if ((previous < 0 || isBlank(previous)) && !isBlank(static_cast<int>(c)) &&
                   !isPunctBeforeSpace(static_cast<int>(c), next)) {
            // A word at the very start also counts here: for "ab cd" the breaks fall at 0 and 3,
            // then the length 5.
            add(i);
        }
        breakAllowed = true;
        previous = static_cast<int>(c);
        ++i;
    }
    // The array always ends with the text's length, without a duplicate; empty text gives just {0}
    // with count 1.
    if (count == 0 || positions[count - 1] != static_cast<int>(length))
        add(length);
    return positions;
}

#pragma once

#include <cstdint>

#include "encoding/EncodingKind.h"
#include "encoding/Source.h"

// The escape sequences of one JIS kind, indexed by mode: 0 one-byte
// (roman), 1 two-byte (JIS X 0208 / plane 1), 2 plane 2 of JIS X 0213.
// A mode switch writes ESC followed by the sequence.
struct JisEscapeTable {
    const char* sequences[3];
};

// The escape table of a JIS kind; null for kinds other than 4 to 6.
const JisEscapeTable* jisEscapeTableOf(EncodingKind kind);

// Sets table to the escape table of kind for kinds 4 to 6; leaves it
// unchanged for other kinds.
void jisEscapeTable(EncodingKind kind, JisEscapeTable& table);

// JIS row/cell bytes (0x21-0x7E) of plane (1, or 2) to the Shift_JIS pair,
// in place (Shift_JIS-2004 arithmetic).
void jisPairToSjis(int plane, std::uint32_t& first, std::uint32_t& second);

// Whether the JIS row byte (0x21-0x7E) of plane (1, or 2) has a Shift_JIS
// form. Every plane-1 row has one; of plane 2 only the rows of JIS X 0213
// plane 2 (1, 3-5, 8, 12-15, 78-94) do. The other plane-2 rows (those of
// JIS X 0212, which EUC-JP writes behind 0x8F too) would give lead bytes
// beyond 0xFC or past a byte, or collide with other characters.
bool jisRowHasSjisForm(int plane, std::uint32_t first);

// A Shift_JIS pair to JIS row/cell bytes, in place; returns the plane
// (1 or 2). Exact inverse of jisPairToSjis on valid pairs.
int sjisPairToJis(std::uint32_t& first, std::uint32_t& second);

// The Shift_JIS pair of the full-width form of the half-width katakana
// byte (0xA1-0xDF), without any sound mark; false for other bytes.
bool halfWidthKanaToSjis(std::uint32_t kana, std::uint32_t& first, std::uint32_t& second);

// Input forms of halfWidthToFullWidth.
enum HalfWidthInputForm { halfWidthFromEuc = 2, halfWidthFromSjis = 3 };

// first holds a half-width katakana byte (0xA1-0xDF). Looks ahead in
// source for a voiced or semi-voiced sound mark that combines with it
// (form 3: Shift_JIS input, form 2: EUC input where the mark follows 0x8E;
// other forms look nowhere), consuming it when it combines, then sets
// (first, second) to the Shift_JIS pair of the full-width character.
// A byte that does not combine is pushed back; the end marker never is.
void halfWidthToFullWidth(Source& source, std::uint32_t& first, std::uint32_t& second, int form);

// Reads the rest of a JIS escape sequence (called right after ESC) and
// returns the mode it selects: 1 for ESC $ B, ESC $ @, ESC $ ( O,
// ESC $ ( Q and NEC's ESC K; 2 for ESC $ ( P; 0 for everything else.
int readJisEscape(Source& source);

// The designation after "ESC $": reads x (again when x = '('); 'B', '@',
// 'O' or 'Q' -> 1, 'P' -> 2, anything else -> 0.
int readJisDesignation(Source& source);

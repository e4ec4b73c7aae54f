#pragma once

#include <cstdint>
#include <string>

// Small text operations of the converter family.

// A table of character pairs, ended by an entry whose first value has all
// bits set.
using CharacterPairTable = const std::uint32_t (*)[2];
constexpr std::uint32_t pairTableEnd = 0xFFFFFFFFu;

// 0 when (first, second) is one of the table's entries, else 1.
int pairInTable(std::uint32_t first, std::uint32_t second, CharacterPairTable table);

// Whether c is (ASCII) punctuation and next is a blank ' '.
bool isPunctBeforeSpace(int c, int next);

// Sets every locale category from the environment variable LANG; when LANG
// is not set the locale is left as it is.
void setLocaleFromLang();

// The text with each '\n' written as "<BR>" and an end of line, each '\t'
// as five blanks and an end of line, every other byte unchanged. A null
// text gives "".
std::string textToHtmlLines(const char* text);

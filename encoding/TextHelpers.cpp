/*
 * Holds small text helpers: a lookup in a pair table ended by pairTableEnd, an ASCII punctuation
 * test, setting the locale from LANG, and writing text as HTML lines.
 */
#include "encoding/TextHelpers.h"

#include <sstream>

#include "platform/FileSystem.h"
#include "platform/ProcessLocale.h"

int pairInTable(std::uint32_t first, std::uint32_t second, CharacterPairTable table)
{
    // A linear scan that stops at the end entry without comparing it, so a first value equal to
    // pairTableEnd never matches.
    for (; (*table)[0] != pairTableEnd; ++table)
        if ((*table)[0] == first && (*table)[1] == second)
            return 0;
    return 1;
}

bool isPunctBeforeSpace(int c, int next)
{
    // ASCII punctuation: printable, not blank, not a letter or digit.
    const bool punct = c > 0x20 && c < 0x7F && !(c >= '0' && c <= '9') && !(c >= 'A' && c <= 'Z') &&
                       !(c >= 'a' && c <= 'z');
    return punct && next == ' ';
}

void setLocaleFromLang()
{
    if (const char* lang = getEnv("LANG"))
        setProcessLocale(lang);
}

std::string textToHtmlLines(const char* text)
{
    std::ostringstream out;
    for (; text && *text; ++text) {
        if (*text == '\n')
            out << "<BR>" << '\n';
        else if (*text == '\t')
            out << "     " << '\n';
        else
            out << *text;
    }
    return out.str();
}

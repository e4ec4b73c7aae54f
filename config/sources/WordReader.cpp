/*
 * Splits argument files into words. nextChar serves the current line character by character,
 * fetching through readConfigLine, dropping lines that start with '*' and substituting variables.
 * skipSpace and readQuoted build on nextChar, and readWord joins them. The line and position
 * persist between calls, so each word starts where the previous one stopped.
 */
#include "config/sources/WordReader.h"

#include "config/configfile/ConfigLineReader.h"
#include "config/configfile/VariableSubstitution.h"

namespace {

bool isSpace(int c)
{
    // A space, or '\t' through '\r': tab, newline, vertical tab, form feed and carriage return.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

} // namespace

int WordReader::nextChar(std::FILE* file, bool substitute)
{
    if (m_position >= m_line.size()) {
        do {
            if (!readConfigLine(m_line, file)) {
                m_line.clear();
                m_position = 0;
                return -1;
            }
        } while (!m_line.empty() && m_line[0] == '*');
        substituteVariables(m_line, false, substitute, false);
        m_position = 0;
        // A line made empty by substitution yields nothing: read on.
        if (m_line.empty()) return nextChar(file, substitute);
    }
    // The cast keeps bytes above 127 positive, so they never equal the -1 end mark.
    return static_cast<unsigned char>(m_line[m_position++]);
}

int WordReader::skipSpace(std::FILE* file, bool substitute)
{
    int c;
    do {
        c = nextChar(file, substitute);
    } while (c != -1 && isSpace(c));
    return c;
}

void WordReader::readQuoted(std::FILE* file, bool substitute, int quote, std::string& word)
{
    for (;;) {
        int c = nextChar(file, substitute);
        // Only the opening kind of quote closes, so an apostrophe inside double quotes is kept as
        // text.
        if (c == -1 || c == quote || c == '\n') return;
        word.push_back(static_cast<char>(c));
    }
}

std::string WordReader::readWord(std::FILE* file, bool substitute)
{
    std::string word;
    int c = skipSpace(file, substitute);
    while (c != -1 && !isSpace(c)) {
        // A quote may start or end mid-word, so ab"c d"e reads as the single word "abc de".
        if (c == '"' || c == '\'')
            readQuoted(file, substitute, c, word);
        else
            word.push_back(static_cast<char>(c));
        c = nextChar(file, substitute);
    }
    return word;
}

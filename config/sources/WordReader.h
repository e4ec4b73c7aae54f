#pragma once
// The word syntax of argument files (rc, via and list files, the rest of
// the configuration file): white space separates words, a line whose first
// character is "*" is a comment, double quotes and apostrophes group text
// (a quoted part ends at its closing quote or at the end of its line), a
// backslash is an ordinary character, and environment variables written
// $NAME or ${NAME} are substituted line by line ("$$" gives "$").

#include <cstdio>
#include <string>

class WordReader {
public:
    // The next word of `file`; empty at the end of the file (and for a word
    // made only of an empty pair of quotes). The character that ended the
    // word is consumed.
    std::string readWord(std::FILE* file, bool substitute);

    // The next character (0-255) of the current line, fetching and
    // substituting the next non-comment line (joined with its continuation
    // lines) when the current one is used up; -1 at the end of the file.
    int nextChar(std::FILE* file, bool substitute);
    // The first character from nextChar that is not white space, or -1.
    int skipSpace(std::FILE* file, bool substitute);
    // Appends the characters after an opening `quote` up to the same quote
    // (dropped), a newline (dropped) or the end of the file.
    void readQuoted(std::FILE* file, bool substitute, int quote, std::string& word);

private:
    std::string m_line;
    std::string::size_type m_position = 0;
};

/*
 * Reads an ini value by scanning the file line by line and trimming each line. Blank lines and
 * comment lines are skipped. A section header sets whether the lines that follow belong to the
 * wanted section. Inside that section, the first line whose key matches ends the scan with its
 * trimmed value. Section and key matching go through trimmed and an ASCII-only comparison that
 * ignores case.
 */
#include "platform/IniFile.h"

#include <cerrno>
#include <fstream>

namespace {
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

std::string trimmed(const std::string& text)
{
    std::string::size_type begin = 0;
    std::string::size_type end = text.size();
    while (begin < end && isBlank(text[begin])) ++begin;
    while (end > begin && isBlank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

char asciiLower(char c)
{
    // Only ASCII letters are folded; other bytes, including those of UTF-8 text, must match
    // exactly.
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalIgnoringCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    for (std::string::size_type i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i])) return false;
    return true;
}
} // namespace

std::string readIniString(const std::string& path, const std::string& section, const std::string& key,
                          const std::string& defaultValue)
{
    int error = 0;
    return readIniString(path, section, key, defaultValue, error);
}

std::string readIniString(const std::string& path, const std::string& section, const std::string& key,
                          const std::string& defaultValue, int& error)
{
    // Cleared so that the errno read after a failed open belongs to that open.
    errno = 0;
    // Lines are read in binary mode, so a CR before the LF stays on the line until trimmed removes
    // it.
    std::ifstream in(path, std::ios::in | std::ios::binary);
    error = in ? 0 : errno;
    if (!in) return defaultValue;

    const std::string wantedSection = trimmed(section);
    const std::string wantedKey = trimmed(key);
    bool inSection = false;
    std::string line;
    while (std::getline(in, line)) {
        const std::string text = trimmed(line);
        if (text.empty() || text[0] == ';' || text[0] == '#') continue;
        if (text[0] == '[') {
            const std::string::size_type close = text.find(']');
            // Without a closing ']' the rest of the line is the name; "[ Main ] x" gives "Main".
            const std::string name = trimmed(text.substr(1, close == std::string::npos ? std::string::npos : close - 1));
            // Each header resets the match, so another section ends the search there and a
            // repeated matching header starts it again.
            inSection = equalIgnoringCase(name, wantedSection);
            continue;
        }
        if (!inSection) continue;
        // Split at the first '=', so "a=b=c" has key "a" and value "b=c".
        const std::string::size_type equals = text.find('=');
        if (equals == std::string::npos) continue;
        if (equalIgnoringCase(trimmed(text.substr(0, equals)), wantedKey)) return trimmed(text.substr(equals + 1));
    }
    return defaultValue;
}

/*
 * Reads the settings part of a configuration file line by line while moving a cursor through a
 * section table. readConfigPart pulls joined lines. processConfigLine skips "*" comments, sends
 * "#" lines to findConfigSection and passes the other lines to readConfigValue. findConfigSection
 * points the cursor at a section's first value entry, and readConfigValue stores a value and
 * advances the cursor. Array entries share one process-wide element index, reset by every section
 * line and by advanceArray when an array is full, so an array fills over consecutive lines.
 */
#include "config/configfile/ConfigFile.h"

#include "config/configfile/ConfigLineReader.h"
#include "config/configfile/VariableSubstitution.h"

#include <cstring>

namespace {

// Index of the next element of the current array entry.
std::int64_t& arrayIndex()
{
    // One index serves every table and every read. A section line resets it, so an unfinished
    // array does not carry over into the next section.
    static std::int64_t index = 0;
    return index;
}

void writeToStandardOutput(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isAsciiAlnum(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The first strlen(name) characters of `text` equal `name` ignoring case;
// a shorter text never matches.
bool startsWithNoCase(const std::string& text, const char* name)
{
    std::size_t n = std::strlen(name);
    if (text.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (lowerAscii(text[i]) != lowerAscii(name[i])) return false;
    return true;
}

// The leading decimal integer after white space, as "%d" reads it.
bool readInteger(const std::string& line, int& value)
{
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || (line[i] >= '\t' && line[i] <= '\r'))) ++i;
    bool negative = false;
    // A sign is taken before the first digit; a sign with no digit after it fails.
    if (i < line.size() && (line[i] == '+' || line[i] == '-')) negative = line[i++] == '-';
    if (i >= line.size() || line[i] < '0' || line[i] > '9') return false;
    long long number = 0;
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
        // Digits stop accumulating once the value reaches 10^10, already past int range, and the
        // value is then clamped. For example, "99999999999" gives 2147483647 and "-5000000000"
        // gives -2147483648.
        if (number < 10000000000LL) number = number * 10 + (line[i] - '0');
    }
    if (negative) number = -number;
    if (number > 2147483647LL) number = 2147483647LL;
    if (number < -2147483648LL) number = -2147483648LL;
    value = static_cast<int>(number);
    return true;
}

// Moves to the next array element; the next entry once the array is full.
const ConfigSectionTable* advanceArray(const ConfigSectionTable* entry)
{
    // With count 3, indices 0, 1 and 2 are filled; after the third store the index wraps to 0 and
    // the cursor moves to the next table entry.
    if (++arrayIndex() >= entry->count) {
        arrayIndex() = 0;
        return entry + 1;
    }
    return entry;
}

} // namespace

const ConfigSectionTable* findConfigSection(const std::string& line, const ConfigSectionTable* table,
                                            bool& keepReading)
{
    std::string name;
    // Starts at 1 to skip the "#". The name ends at the first character that is not an ASCII
    // letter or digit, so "#paths 3" reads "paths".
    for (std::size_t i = 1; i < line.size() && isAsciiAlnum(line[i]); ++i) name.push_back(line[i]);
    for (const ConfigSectionTable* entry = table; entry && entry->kind != cekEnd; ++entry) {
        if (entry->kind != cekSection && entry->kind != cekOptionsSection) continue;
        // The first match in table order wins.
        if (startsWithNoCase(name, entry->name)) {
            arrayIndex() = 0;
            keepReading = entry->kind != cekOptionsSection;
            return entry + 1;
        }
    }
    writeToStandardOutput("\nERROR: Unknown section #" + name + "\n");
    // A null cursor makes readConfigValue drop every value line until a section line matches.
    return nullptr;
}

const ConfigSectionTable* readConfigValue(std::string& line, const ConfigSectionTable* entry, bool substitute)
{
    if (!entry) return nullptr;
    switch (entry->kind) {
    case cekString:
        // The text stops at the newline, so the stored value excludes it.
        substituteVariables(line, true, substitute, true);
        *entry->strings = line;
        return entry + 1;
    case cekInteger:
        // A line without a leading integer leaves the variable as it was.
        readInteger(line, *entry->integers);
        return entry + 1;
    case cekStringArray:
        substituteVariables(line, true, substitute, true);
        entry->strings[arrayIndex()] = line;
        return advanceArray(entry);
    case cekIntegerArray:
        readInteger(line, entry->integers[arrayIndex()]);
        return advanceArray(entry);
    // Reached at a section entry once a section's values are used up. The cursor stays there, so
    // every further value line of that section is reported.
    default:
        writeToStandardOutput("\nERROR: Unexpected configuration data: " + line + "\n");
        return entry;
    }
}

bool processConfigLine(const ConfigSectionTable* table, const ConfigSectionTable*& entry, bool substitute,
                       std::string& line)
{
    // Comment lines leave the cursor unchanged.
    if (!line.empty() && line[0] == '*') return true;
    if (!line.empty() && line[0] == '#') {
        bool keepReading = true;
        entry = findConfigSection(line, table, keepReading);
        return keepReading;
    }
    entry = readConfigValue(line, entry, substitute);
    return true;
}

void readConfigPart(std::FILE* file, const ConfigSectionTable* table, bool substitute)
{
    const ConfigSectionTable* entry = nullptr;
    std::string line;
    while (readConfigLine(line, file)) {
        // Stops right after the options section line, leaving the file positioned there for the
        // caller.
        if (!processConfigLine(table, entry, substitute, line)) return;
    }
}

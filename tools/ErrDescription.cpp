/*
 * Parses the description one source at a time: next reads lines, trims them, skips blank and '#'
 * lines, and collects diagnostics until the next "source" line. That line is kept as pending, so
 * the following call starts with it without reading it again. parseDiagnostic splits a line at its
 * first blank into place and text, then cuts the place at its last three colons. Every error goes
 * through fail, which throws with the description's name and the count of lines read so far.
 */
#include "tools/ErrDescription.h"

#include <cerrno>
#include <cstdlib>

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Blanks, tabs and '\r' go from both ends, so CRLF input parses like LF, and a line of blanks
// becomes empty.
std::string trimmed(const std::string& text)
{
    std::size_t begin = 0, end = text.size();
    while (begin < end && (isBlank(text[begin]) || text[begin] == '\r')) ++begin;
    while (end > begin && (isBlank(text[end - 1]) || text[end - 1] == '\r')) --end;
    return text.substr(begin, end - begin);
}

// A decimal number of 32 bits; false for anything else.
bool parseNumber(const std::string& text, std::uint32_t& value)
{
    // Ten digits at most keep the 64-bit sum from overflowing; the 32-bit bound below then refuses
    // values like 4294967296.
    if (text.empty() || text.size() > 10) return false;
    std::uint64_t number = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        number = number * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (number > 0xFFFFFFFFu) return false;
    value = static_cast<std::uint32_t>(number);
    return true;
}

} // namespace

ErrDescriptionReader::ErrDescriptionReader(std::istream& input, std::string name)
    : m_input(input), m_name(std::move(name))
{
}

void ErrDescriptionReader::fail(const std::string& reason) const
{
    throw ErrDescriptionError(m_name + ":" + std::to_string(m_lineNumber) + ": " + reason);
}

DescribedDiagnostic ErrDescriptionReader::parseDiagnostic(const std::string& line) const
{
    DescribedDiagnostic diagnostic;
    // Only one blank is consumed: for "a:1:1:1  x" the text is " x".
    std::size_t blank = 0;
    while (blank < line.size() && !isBlank(line[blank])) ++blank;
    std::string place = line.substr(0, blank);
    if (blank < line.size()) {
        diagnostic.hasText = true;
        diagnostic.text = line.substr(blank + 1);
    }
    std::size_t colons[3];
    std::size_t end = place.size();
    // Searches right to left; a colon at 0 would leave an empty file and is refused. For
    // "c:/w/c.c:1:2:3" the colons found are at 12, 10 and 8, and the one at 1 stays in the file.
    for (int i = 2; i >= 0; --i) {
        std::size_t colon = end == 0 ? std::string::npos : place.rfind(':', end - 1);
        if (colon == std::string::npos || colon == 0) fail("expected <file>:<line>:<column>:<message> [text]");
        colons[i] = colon;
        end = colon;
    }
    diagnostic.file = place.substr(0, colons[0]);
    // Field i runs from just after colons[i] to the next colon, or to the end of the place for the
    // message.
    auto field = [&](int i) {
        std::size_t from = colons[i] + 1;
        std::size_t to = i < 2 ? colons[i + 1] : place.size();
        return place.substr(from, to - from);
    };
    if (!parseNumber(field(0), diagnostic.line)) fail("bad line number '" + field(0) + "'");
    if (!parseNumber(field(1), diagnostic.column)) fail("bad column '" + field(1) + "'");
    if (!parseNumber(field(2), diagnostic.message)) fail("bad message number '" + field(2) + "'");
    return diagnostic;
}

bool ErrDescriptionReader::next(DescribedErrFile& file)
{
    file.source.clear();
    file.diagnostics.clear();
    bool started = false;
    // A "source" line read by the previous call begins this file.
    if (m_hasPending) {
        file.source = m_pendingSource;
        m_hasPending = false;
        started = true;
    }
    std::string raw;
    while (std::getline(m_input, raw)) {
        ++m_lineNumber;
        std::string line = trimmed(raw);
        if (line.empty() || line[0] == '#') continue;
        // "source" must be followed by a blank or the line's end, so "sources.c:1:1:1" is read as
        // a diagnostic.
        if (line.compare(0, 6, "source") == 0 && (line.size() == 6 || isBlank(line[6]))) {
            std::string source = trimmed(line.substr(6));
            if (source.empty()) fail("'source' needs a path");
            // A second "source" line ends the current file and is kept for the next call.
            if (started) {
                m_pendingSource = source;
                m_hasPending = true;
                return true;
            }
            file.source = source;
            started = true;
            continue;
        }
        if (!started) fail("a diagnostic before the first 'source' line");
        file.diagnostics.push_back(parseDiagnostic(line));
    }
    // At the end of input the last started file is returned; the next call finds nothing pending
    // and returns false.
    return started;
}

#pragma once
// The text description of diagnostics files that the generator `errgen`
// turns into real diagnostics files. One line each, '#' lines and blank
// lines ignored:
//
//   source <path>                       starts the diagnostics file of a source
//   <file>:<line>:<column>:<message> [text]
//                                       one diagnostic of the current source,
//                                       located in <file>; the optional text
//                                       (after one blank) is its one text
//                                       parameter
//
// <file> and <path> hold no blank; <file> may hold ':' (the last three ':'
// of the first word separate the numbers). Column 0 means no column.

#include <cstdint>
#include <istream>
#include <stdexcept>
#include <string>
#include <vector>

struct DescribedDiagnostic {
    std::string file;
    std::uint32_t line = 0;
    std::uint32_t column = 0;
    std::uint32_t message = 0;
    bool hasText = false;
    std::string text;
};

struct DescribedErrFile {
    std::string source;
    std::vector<DescribedDiagnostic> diagnostics;
};

// A line of the description that does not fit; what() is
// "<name>:<line number>: <reason>".
class ErrDescriptionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads a description one diagnostics file at a time, so that a description
// of a million diagnostics never sits in memory whole.
class ErrDescriptionReader {
public:
    // `name` only labels error messages.
    ErrDescriptionReader(std::istream& input, std::string name);

    // The next source with its diagnostics; false at the end of the input.
    // Raises ErrDescriptionError for a line that does not fit (a diagnostic
    // before the first "source" line, a missing or out-of-range number).
    bool next(DescribedErrFile& file);

private:
    [[noreturn]] void fail(const std::string& reason) const;
    DescribedDiagnostic parseDiagnostic(const std::string& line) const;

    std::istream& m_input;
    std::string m_name;
    std::uint64_t m_lineNumber = 0;
    std::string m_pendingSource;  // the "source" line that ended the previous file
    bool m_hasPending = false;
};

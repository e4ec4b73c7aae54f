#pragma once
// The table of file-name replacements (directory path -> name of the
// variable that stands for it) and its loader from option `filenamereplace`.

#include <QString>

#include <map>
#include <string>

class C_Options;

using FilenameReplacements = std::map<std::string, std::string>;

// Adds at most one mapping for one entry: "NAME=PATH" maps PATH to NAME
// (split at the first '='; either part may be empty); a bare "NAME" maps the
// value of the environment variable NAME to NAME when the entry is not empty
// and the variable is set. Both sides pass through fromProductEncoding; a
// later entry for the same path replaces the earlier one. Raises what
// fromProductEncoding raises.
void parseFilenameReplacement(FilenameReplacements& replacements, const std::string& entry);

// Empties the table and parses every value of option `filenamereplace`, in
// order. Raises what parseFilenameReplacement raises.
void loadFilenameReplacements(const C_Options& options, FilenameReplacements& replacements);

// The text after `position` (npos: none, and `value` is left unchanged),
// without a leading double or single quote (a closing quote stays),
// converted to the product encoding and read as local 8-bit text into
// `value`. A position at or past the end gives the empty text.
void unquotedValue(const std::string& text, std::string::size_type position, QString& value);

#pragma once
// The settings part of a product's configuration file: "*" comment lines,
// "#name" section lines and value lines, up to the section line of "options"
// (after which the file holds further arguments). Reports on malformed
// content go to standard output; reading always goes on.

#include "config/configfile/ConfigSectionTable.h"

#include <cstdio>
#include <string>

// The section that a "#name" line selects: the run of ASCII letters and digits
// after the "#" is matched, ignoring case, against each section entry's name
// over that name's length (so "#optionsX" selects "options"). Found: resets the
// array index, sets `keepReading` to false for the "options" section (true
// otherwise) and returns the section's first value entry. Not found: prints
// "\nERROR: Unknown section #<name>\n" and returns null (`keepReading` true).
const ConfigSectionTable* findConfigSection(const std::string& line, const ConfigSectionTable* table,
                                            bool& keepReading);

// Stores one value line (with its newline) into `entry` and returns the entry
// that receives the next value line. No entry: the line is dropped. A text
// is substituted (stop at newline, escapes on); a number is the leading
// decimal integer, and a line without one leaves the variable unchanged. A
// section entry reached because the values of a section are used up prints
// "\nERROR: Unexpected configuration data: <line>\n" and stays current.
const ConfigSectionTable* readConfigValue(std::string& line, const ConfigSectionTable* entry, bool substitute);

// Dispatches one line as the configuration reader does: comment, section
// line or value line. False when the line was the "options" section line.
bool processConfigLine(const ConfigSectionTable* table, const ConfigSectionTable*& entry, bool substitute,
                       std::string& line);

// Reads the settings part of an open configuration file: every line up to
// and including the "options" section line, or to the end of the file.
// The file is left positioned after that line.
void readConfigPart(std::FILE* file, const ConfigSectionTable* table, bool substitute);

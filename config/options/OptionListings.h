#pragma once
// Services around the option set: the test for a keyword of option `debug`,
// the help text of the configuration file and the settings listing.

#include <cstdio>
#include <string>
#include <vector>

class C_Options;

// The first element equal to `text`, or `last`.
std::vector<std::string>::const_iterator findString(std::vector<std::string>::const_iterator first,
                                                    std::vector<std::string>::const_iterator last, const char* text);
// The same through `result`; true when found.
bool findString(std::vector<std::string>::const_iterator first, std::vector<std::string>::const_iterator last,
                const char* text, std::vector<std::string>::const_iterator& result);
bool containsString(const std::vector<std::string>& values, const char* text);

// One of the values of option `debug` equals the keyword exactly (same
// length, same bytes, letter case matters). False for a null set or keyword.
bool debugKeywordGiven(const C_Options* options, const char* keyword);

// Writes the lines of the configuration file's "help" section, from the
// first up to the first element that holds no string (at most all of its
// 1024 elements), each with a line end, to standard error.
void printHelpText();

// For every entry of option-name table B of `productRow`: "-", the long name
// of the option in `options` left-aligned in 23 columns, a blank, the value
// as text and a line end, written to `out` (nothing when `out` is null).
void printSettings(C_Options& options, int productRow, std::FILE* out);

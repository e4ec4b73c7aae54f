#pragma once
// Path variables: a registered directory prefix of a file name written as
// "$" and the name of the variable that stands for it.

#include "config/files/U_Filename.h"

#include <map>
#include <string>

// The name of `file` for the suppression collector: its full path with
// native separators and one registered prefix of `replacements` (prefix ->
// variable name) replaced by "$" and the variable name. The empty text for
// an empty file. Never fails.
std::string substitutePathVariable(const U_Filename& file, const std::map<std::string, std::string>& replacements);

// `name` with one prefix replaced: only the greatest prefix not greater than
// the name (byte order) is tried; when the name begins with it (letter case
// counting), the result is "$", its variable and the rest of the name,
// otherwise the name unchanged. Never fails.
std::string applyPathVariable(const std::string& name, const std::map<std::string, std::string>& prefixes);

#pragma once
// The usage text of the program.

#include <ostream>
#include <string>

// The usage lines that follow the banner, each ending with '\n'.
const std::string& usageText();

// Writes the banner (which ends with its own line break), an end of line and
// the usage lines to `err`. A failed write goes unnoticed.
void printUsage(std::ostream& err, const std::string& banner);

#pragma once
// Reading the lines of configuration and argument files: lines of any length,
// CR LF read as LF, a line ending in a backslash joined with the next.

#include <cstdio>
#include <string>

// Reads the next line of `file` into `line`, whole, with its newline when it
// has one (the last line of a file may lack it); a CR LF line end becomes LF.
// While the line is longer than one character and ends with a backslash and a
// newline, the next line is read, the backslash and newline are cut off and
// the next line is appended. A continuation on the last line of the file
// leaves the line as it was read. False (and `line` empty) at end of file.
bool readConfigLine(std::string& line, std::FILE* file);

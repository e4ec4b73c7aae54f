#pragma once
// Where a program named on a command line is: the file that starting it
// runs.

#include <string>

// The file to run for `program`: a name holding '/' is taken as it is; a
// name without one is looked for in the directories of PATH only (the first
// regular file there that may be executed). Never in the working directory
// unless PATH names it: an empty entry of PATH names no directory, and a
// name found nowhere (or PATH unset) gives the empty text, as does an empty
// name. Never fails; whether the file can be run shows when it is started.
std::string programToRun(const std::string& program);

#pragma once
// Where a program named on a command line is: the file that starting it
// runs.

#include <string>

// The file to run for `program`: a name holding '/' is taken as it is; a
// name without one is looked for in the directories of PATH (the first
// regular file there that may be executed), and taken as it is (relative to
// the working directory) when none holds it. Empty for an empty name. Never
// fails; whether the file can be run shows when it is started.
std::string programToRun(const std::string& program);

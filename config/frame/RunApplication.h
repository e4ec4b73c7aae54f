#pragma once
// The run frame around a program's bound operations.

#include "config/frame/QL_App.h"
#include "core/U_Ref.h"

// Runs a program around its frame: banner, fatal-signal handlers, product,
// command line and argument sources, memory limit, the bound run; every
// error that escapes is written to standard error and turned into the exit
// status. `words` are the process arguments after the program name
// (words[0] is the product argument; count may be 0). Never throws.
int runApplication(int count, char** words, U_RefPtr<QL_App> app);

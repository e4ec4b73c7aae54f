#pragma once
// The process-wide set of the files named on the command line (source-file
// arguments and the cross-module analysis file), by their full paths.

#include "config/files/U_Filename.h"
#include "core/U_SingletonStringStore.h"

#include <set>

class C_CmdArgs;

// The set, created on first use.
std::set<U_FilenameString>& commandLineFileSet();
// Empties the set (at the start of each parse).
void clearCommandLineFiles();
// Adds the file's full path.
void addCommandLineFile(const U_Filename& file);
// Whether the file was named on the command line `cmdArgs`; the product's
// implicit header never counts as named. Raises the bin-directory error of
// productBinDir when the product's bin-directory variable is unset.
bool isCommandLineFile(C_CmdArgs* cmdArgs, const U_Filename& file);
// As above for the process-wide command line.
bool isCommandLineFile(const U_Filename& file);

#pragma once
// The process-wide set of the files named on the command line (source-file
// arguments and the cross-module analysis file), by their full paths.

#include "config/files/U_Filename.h"
#include "core/U_FilenameSet.h"

// The set, created on first use.
U_FilenameSet& commandLineFileSet();
// Empties the set (at the start of each parse).
void clearCommandLineFiles();
// Adds the file's full path.
void addCommandLineFile(const U_Filename& file);

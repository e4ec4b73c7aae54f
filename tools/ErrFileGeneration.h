#pragma once
// Writes described diagnostics files through the system's own diagnostics
// file writer, as the analyser would have left them.

#include "tools/ErrDescription.h"

#include <string>

// Creates (or replaces) the diagnostics file of `file.source` in
// `outputDirectory`: the header, one block, and one diagnostic record per
// described diagnostic, in order, each located in its file (named relative
// to the working directory, recorded with its absolute path) at its line and
// column, with its text as its one text parameter. Returns the path written.
// Raises M_BadFileOpenException when the file cannot be created and
// R_WritingException when a write fails.
std::string writeDescribedErrFile(const DescribedErrFile& file, const std::string& outputDirectory);

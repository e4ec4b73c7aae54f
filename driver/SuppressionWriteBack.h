#pragma once
// The write-back: the suppression records of one import appended to the
// source file's diagnostics file as one block (the file is created when it
// is missing).

#include "driver/BaselineImport.h"

#include <string>

class DriverLog;

// Appends one kind-2 suppression record per record to `errFileName`
// (internal encoding). A file in the old format cannot take a block and is
// left untouched: that is logged and the run goes on. Raises the writer's
// errors otherwise: M_BadFileOpenException when the file cannot be opened,
// R_WritingException when the block cannot be written whole.
void writeSuppressedDiagnostics(DriverLog& log, const std::string& errFileName, const RecordSet& records);

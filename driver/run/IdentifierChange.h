#pragma once
// The change of a stored file whose identifier changed, as the import and
// the merge both make it: the new identifier stored, the file's rows read
// and mapped through the diff tool's line patch, its old rows deleted and
// its new rows written, all under one savepoint (FileChange.h). The active
// rows that map onto no line are logged once the change is kept.
//
// The two callers differ in what they carry across and what they write;
// those are the parameters.

#include "driver/database/FileTable.h"

#include <QString>

#include <functional>

struct RunContext;
struct StoredRow;

// How a lost active row names its file in "Unable to retain active
// suppression :": by the path that was identified, or by the file number its
// row holds.
enum class LostRowFile { path, storedNumber };

struct IdentifierChange {
    // The warning logged after "WARNING: Idents are different : ".
    const char* announcement;
    // Only the active rows are read and carried (else every row).
    bool activeRowsOnly;
    LostRowFile lostRowFile;
    // Receives each row that maps onto a line, with its new line.
    std::function<void(const StoredRow& moved)> carry;
    // Writes the file's new rows once its old ones are deleted. False at
    // the first row that fails (logged by the writer).
    std::function<bool()> writeRows;
};

// Moves `entry` (the file stored as `storedName`, found at `path`) to
// `identifier` as `how` says. True when the change was kept: `entry` then holds the new
// identifier. False when a step failed: nothing of the change is stored
// and the file keeps its identifier and every row. The diff tool runs once,
// also when no row is carried. When it gives no patch for a file with
// active rows, the kept change adds the line naming the file, how the tool
// ended and the active rows lost to `run.uncarried` (and the log); when it
// cannot be started for such a file, raises U_RunStopped ("Cannot start
// '<program>': <reason> - nothing was stored."). Raises what the carrier and
// writer raise.
bool changeIdentifier(const RunContext& run, FileRegEntry& entry, const QString& storedName, const QString& path,
                      const QString& identifier, const IdentifierChange& how);

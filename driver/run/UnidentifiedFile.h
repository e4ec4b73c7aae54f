#pragma once
// A stored file that could not be identified in a run (its identifier
// command ran and gave none, its contents could not be read for its MD5) is
// taken as unchanged: it keeps its identifier and rows. Its active rows then
// stay at lines the file may no longer have, so a file that has any is named
// on standard error once the run is stored, with why and how many.

#include <QString>

struct RunContext;

// Adds to `run.uncarried` (and the log) the line for the stored file
// numbered `number`, found at `path`, when it has active rows: "<why it has
// no identifier> - <N> active rows kept at lines that may be stale.".
// Nothing for a file without active rows. A row select that does not
// execute passes without a word (the database logs a lost transaction).
void reportUnidentified(const RunContext& run, qint64 number, const QString& path);

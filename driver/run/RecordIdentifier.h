#pragma once
// A file's identifier in a run, worked out once and kept in its record of
// the file table: each file is identified at most once per run, a failure
// included.

#include "driver/database/FileTable.h"

#include <QString>

#include <functional>

class FileIdentifiers;

// Sets `identifier` to the identifier of the file of `record`, stored as
// `storedName` and found at the path `path` gives ('/' separators; asked
// only when the file is identified now): the one kept in the record, or
// worked out by `identifiers` and kept. A stored file whose path is its
// stored name (one outside the source path; compared by the run's path
// rule, SourceTree.h) keeps its stored identifier without being identified
// again. False, with `identifier` the empty text, when the file could not
// be identified (logged by FileIdentifiers when it was worked out, not
// again). Raises U_RunStopped when the identifier command cannot be
// started (FileIdentifiers::identify); never throws for what a tool that
// ran did.
bool identifyRecord(FileIdentifiers& identifiers, FileRegEntry& record, const QString& storedName,
                    const std::function<QString()>& path, QString& identifier);

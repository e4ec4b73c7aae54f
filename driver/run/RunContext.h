#pragma once
// The services one run shares between its import and its merge: the log,
// the open baseline, the table of its files, the identifier source, the diff
// tool, the source path and the lines the run prints once stored. Every one
// is made by the driver and outlives the import or merge that is handed the
// context.

#include "driver/database/FileTable.h"

#include <QString>

#include <string>
#include <vector>

class BaselineDatabase;
class DiffTool;
class DriverLog;
class FileIdentifiers;

struct RunContext {
    DriverLog& log;
    BaselineDatabase& database;
    FileTable& fileTable;
    FileIdentifiers& identifiers;
    DiffTool& diffTool;
    // The source path ('/' separators, may be empty).
    QString rootPath;
    // The lines for standard error once the run is stored, in the order of
    // the files: each changed file whose active rows were not carried over
    // because the diff tool gave no patch (IdentifierChange.h), and each
    // stored file with active rows that could not be identified
    // (UnidentifiedFile.h).
    std::vector<std::string>& uncarried;
};

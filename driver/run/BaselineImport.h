#pragma once
// The import of one source file into the baseline: its diagnostics file is
// read whole, every diagnostic becomes a suppression record filed by the
// collector, and every file those diagnostics lie in is registered, checked
// against its stored identifier (rows carried across a change through the
// diff tool's line patch) and given one row per diagnostic location.
//
// One object serves a whole run: the names worked out for each file and the
// states carried to new lines stay for the run, so a header whose identifier
// changed is handled by the first import that meets it and its carried
// states still apply when later source files report on those lines.

#include "config/files/U_Filename.h"
#include "driver/database/BaselineDatabase.h"
#include "driver/database/FileTable.h"
#include "driver/run/MetFileIndex.h"
#include "driver/run/RunContext.h"
#include "driver/suppress/RecordSink.h"
#include "driver/suppress/SupHandler.h"

#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

class WorkAhead;

class BaselineImport {
public:
    // The services of `run` and `replacements` must outlive the import;
    // `replacements` are handed to each collector.
    BaselineImport(const RunContext& run, const std::map<std::string, std::string>& replacements);

    // Imports the diagnostics file of `file` in `outputDirectory` (internal
    // encoding) and, when `records` is given (the write-back needs them),
    // hands it the record of every diagnostic read. Once the baseline is
    // brought up to date for the file, gives how the file was read: its
    // format when it was read whole, none when it was missing or could not
    // be read. A missing or unreadable diagnostics file imports nothing
    // (logged).
    // Database and tool failures are logged and skip only their file; one
    // that loses the run's transaction leaves the database broken(), and
    // the run imports no further file. Raises what the encoding conversions
    // and the sink raise, U_RunStopped for an identifier command that cannot
    // be started (or a diff tool that cannot be, for a file with active
    // rows), and std::bad_alloc.
    std::optional<std::uint32_t> importErrFile(const U_Filename& file, const std::string& outputDirectory,
                                               RecordSink* records, bool crossModule);

    // A source file's diagnostics file read ahead of its import.
    struct Reading {
        Reading(std::string sourcePath, std::string outputDirectory);
        std::string sourcePath;
        std::string outputDirectory;
        SupHandler collector;
        // The diagnostics file was read and all of it filed.
        bool parsed = false;
        std::optional<std::uint32_t> format;
        std::size_t diagnostics = 0;
        // Reading ahead failed: the file is read again in its turn.
        bool failed = false;
        // The new files whose identification was handed to `ahead`.
        std::vector<StoredName> newFiles;
        // The collector's names by the full path they were made from: each
        // file is looked up by its name once in the run.
        std::unordered_map<std::string, const U_StoredString*> fullPaths;
    };
    // Reads the diagnostics file of `file` without logging anything (when
    // that fails, importRead reads it again), and hands `ahead` the work the
    // import will ask for: the identification of each file it will
    // identify, and the diff tool's run for each stored one whose
    // identifier turns out changed. Readings are taken in the order of
    // their imports, each imported before a file is read again. Each
    // diagnostic read goes to `records` as it is read (into a block the
    // caller begins and seals). Never raises.
    std::unique_ptr<Reading> readAhead(const U_Filename& file, const std::string& outputDirectory, WorkAhead& ahead,
                                       RecordSink* records = nullptr);
    // The import of `reading`, logged as importErrFile logs it, giving how
    // the file was read as importErrFile does (a reading that failed is
    // read again, its records going to `records`, into a block the caller
    // begins anew); raises as importErrFile.
    std::optional<std::uint32_t> importRead(Reading& reading, bool crossModule, RecordSink* records = nullptr);

    // The baseline held files before the run.
    bool hasStoredFiles() const { return !m_run.fileTable.empty(); }

    // The stored name of a path: "$ROOTPATH" in place of the source path
    // when the path lies below it (SourceTree.h), else the path.
    static QString storedName(const QString& path, const QString& rootPath);

private:
    // A file as one meeting of the import finds it: its record and whether
    // this meeting added it to the file table.
    struct Meeting {
        FileTable::value_type* record;
        bool added;
        // The collector's name holds bytes its text encoding cannot carry:
        // as text it would name another file (or the same as another such
        // name).
        bool undecodable;
    };
    // (new line, message number) -> state carried from an active row.
    using RetainedStates = std::map<std::pair<int, int>, int>;

    // The record of the file the collector names `collectorName`, whose
    // full path is the store entry `fullPath`.
    Meeting meet(const U_StoredString* fullPath, const std::string& collectorName);
    // Logs the start of a file's import.
    void logReadingStart(const Reading& reading);
    // Reads the diagnostics into `reading`'s collector (handing `records`
    // each record), logging as it goes when `logNow`.
    void read(Reading& reading, RecordSink* records, bool logNow);
    // Brings the baseline up to date for the files of `reading`; gives how
    // its diagnostics file was read.
    std::optional<std::uint32_t> populate(Reading& reading, bool crossModule);
    // Hands `ahead` the work of readAhead for `reading`.
    void expectWork(Reading& reading, WorkAhead& ahead);
    // The file of `entry` is still to be identified by an import (not yet,
    // nor handed ahead, nor refused its change).
    static bool identifiedByImport(const FileRegEntry& entry);
    // Fills `reading.fullPaths` (once).
    static void indexNames(Reading& reading);
    // The path the import met the record's file by ('/' separators).
    QString pathOf(const FileTable::value_type& record) const;
    void updateFile(const Meeting& file, const SupHandler::MessageMap& messages, bool crossModule);
    // Stores the file's new identifier and rebuilds its rows from `rows`,
    // active where an active old row maps onto their line, under one
    // savepoint. False, with nothing of it stored, when a step failed.
    bool changeFile(FileTable::value_type& record, const QString& identifier, const std::vector<FileRowKey>& rows);
    // Writes `rows`, with the states `retained` carries
    // (may be null). Rows whose keys are `present` (in key order) are stored
    // already and left out. True when every row was stored; `stopAtFailure`
    // ends at the first failure.
    bool insertRows(const FileRegEntry& entry, const std::vector<FileRowKey>& rows,
                    const RetainedStates* retained, const std::vector<StoredKey>& present, bool stopAtFailure);
    // The rows of `messages` in the collector's order, message numbers read
    // from their texts.
    static std::vector<FileRowKey> rowsOf(const SupHandler::MessageMap& messages);

    RunContext m_run;
    const std::map<std::string, std::string>& m_replacements;
    // The files met so far: a file is looked up once per run by its name.
    MetFileIndex m_met;
    // File number -> states carried to new lines, for the whole run.
    std::unordered_map<qint64, RetainedStates> m_retained;
    // The new files (not yet in the file table) whose identification was
    // handed ahead by a reading not imported yet.
    // Names compared as the file table compares them.
    std::unordered_set<StoredName, StoredNameHash, StoredNameSame> m_newFilesAhead;
    // The output directory last logged, as given and as logged.
    std::pair<std::string, std::string> m_loggedOutput;
};

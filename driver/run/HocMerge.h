#pragma once
// The merge mode of a run: no diagnostics file is read or written. The
// stored files are re-identified (a changed file has its rows moved to the
// lines its diff tool's line patch gives), then every ".hoc" file (a
// baseline of the same schema) found in the run's output directories is
// merged into the baseline: its files registered when new, its rows written
// over the baseline's with tag 1. Everything happens inside the run's
// transaction; the ".hoc" files are opened read-only and never changed.

#include "driver/database/BaselineDatabase.h"
#include "driver/database/FileTable.h"
#include "driver/run/RunContext.h"

#include <QString>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class HocMerge {
public:
    // The services of `run` must outlive the merge; its database is open
    // with its transaction started.
    explicit HocMerge(const RunContext& run);
    HocMerge(const HocMerge&) = delete;
    HocMerge& operator=(const HocMerge&) = delete;

    // Re-identifies every stored file, then merges the ".hoc" files of
    // `directories`, drawing the progress bar before each file. Database
    // and tool failures are logged and skip only their file or row; a ".hoc"
    // file that does not open is passed over. One that loses the run's
    // transaction leaves the database broken(), and the merge stops at its
    // next file or row. Never throws for a database's behaviour or for
    // what a tool that ran did; an identifier command that cannot be
    // started, or a diff tool that cannot be for a file with active rows,
    // raises U_RunStopped, and a shortage of descriptors or memory met
    // opening a file or directory it needs raises U_ResourceShortage (the
    // run stores nothing).
    void merge(const std::set<QString>& directories);

    // An output directory (internal encoding) as the merge keeps it: a Qt
    // string with '/' separators.
    static QString directoryText(const std::string& directory);
    // The ".hoc" entries of the directories (files and subdirectories
    // alike), as absolute paths ordered by text; a path equal to one met
    // already but for the case of ASCII letters is left out, so two
    // spellings of one path count once. A missing directory adds none; one
    // that cannot be read for a shortage of descriptors or memory raises
    // U_ResourceShortage.
    static std::vector<QString> findHocFiles(const std::set<QString>& directories);
    // The path a stored name stands for: a leading "$ROOTPATH" (with case)
    // replaced by `rootPath` (removed when the source path is empty).
    static QString expandedName(const QString& storedName, const QString& rootPath);

private:
    // Brings one stored file up to date with its current identifier.
    void reidentify(const QString& storedName, FileRegEntry& entry);
    // Writes carried rows with the moved-row insert. False, logged, at the
    // first row that fails.
    template <typename Rows>
    bool insertRows(const Rows& rows);
    // Merges the files and rows of one ".hoc" file.
    void mergeHocFile(const QString& path);
    // The baseline's entry for a file of a ".hoc" file, registered when new.
    FileRegEntry& baselineEntry(const QString& hocName);

    void progress();

    RunContext m_run;

    // The rows of the ".hoc" file's file being merged.
    std::vector<HocRow> m_rows;

    std::int32_t m_total = 0;
    std::int32_t m_done = 0;
};

#include "driver/run/IdentifierChange.h"

#include "driver/database/BaselineDatabase.h"
#include "driver/patch/DiffTool.h"
#include "driver/log/DriverLog.h"
#include "driver/database/FileChange.h"
#include "driver/patch/FilePatch.h"
#include "driver/run/RunContext.h"
#include "core/U_RunStopped.h"

#include <QByteArray>

#include <algorithm>
#include <string>
#include <vector>

bool changeIdentifier(const RunContext& run, FileRegEntry& entry, const QString& storedName, const QString& path,
                      const QString& identifier, const IdentifierChange& how)
{
    const QString stored = entry.identifier.text();
    if (run.log.mode() != logNone) {
        run.log.logPairQString("WARNING: Idents are different : ", QStringLiteral("%1 != %2").arg(stored, identifier));
        run.log.log(how.announcement);
    }

    // Any step SQLite refuses undoes the file's whole change: it keeps its
    // identifier and every row with its state, and a later run moves them.
    FileChange change(run.database);
    if (!change.opened() || !run.database.updateIdent(identifier, entry.number, path))
        return false;
    std::vector<StoredRow> rows;
    const bool selected = how.activeRowsOnly ? run.database.selectActiveRows(entry.number, rows)
                                             : run.database.selectRows(entry.number, rows);
    if (!selected)
        return false;

    // Rows that map onto no line are reported once the change is stored.
    const QByteArray local = path.toLocal8Bit();
    const std::string name(local.constData(), static_cast<std::size_t>(local.size()));
    U_RefPtr<FilePatch> patch;
    DiffTool::NoPatch noPatch;
    std::vector<QString> lost;
    std::string uncarried;
    if (!run.diffTool.getFilePatch(name, DiffTool::StoredFile{storedName, stored, identifier}, patch, noPatch)) {
        const std::size_t active = how.activeRowsOnly
                                       ? rows.size()
                                       : std::size_t(std::count_if(rows.begin(), rows.end(),
                                                                   [](const StoredRow& row) { return row.state == 1; }));
        // A tool that cannot be started would drop the active rows of every
        // changed file under a status of success: the run stops, nothing
        // stored, whichever thread tried to start it.
        if (active != 0 && noPatch.notStarted)
            throw U_RunStopped("start", noPatch.program, noPatch.reason);
        if (active != 0 && !noPatch.outcome.empty())
            uncarried = "Diff tool '" + noPatch.program + "' gave no patch for '" + name + "' (" + noPatch.outcome +
                        ") - " + std::to_string(active) + (active == 1 ? " active row was" : " active rows were") +
                        " not carried over.";
    } else {
        for (StoredRow row : rows) {
            const int oldLine = row.line;
            row.line = patch->mapLine(oldLine);
            if (row.line != -1) {
                how.carry(row);
                continue;
            }
            // The active select gives active rows only.
            if (how.activeRowsOnly || row.state == 1) {
                const QString file = how.lostRowFile == LostRowFile::path ? path : QString::number(row.file);
                lost.push_back(QStringLiteral("%1, %2, %3, %4")
                                   .arg(file, QString::number(oldLine), QString::number(row.column),
                                        QString::number(row.message)));
            }
        }
    }

    if (!run.database.deleteRows(entry.number, path))
        return false;
    if (!how.writeRows()) {
        run.log.logPairQString("Skipping update for file : ", path);
        return false;
    }
    if (!change.keep())
        return false;

    entry.storeIdentifier(identifier);
    for (const QString& row : lost) run.log.logPairQString("Unable to retain active suppression :", row);
    if (!uncarried.empty()) {
        run.log.logString(uncarried);
        run.uncarried.push_back(uncarried);
    }
    return true;
}

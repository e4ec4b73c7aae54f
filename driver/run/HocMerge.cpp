#include "driver/run/HocMerge.h"
#include "driver/text/ForwardSlashes.h"

#include "config/product/LocaleText.h"
#include "driver/database/BaselineDatabase.h"
#include "driver/run/BaselineImport.h"
#include "driver/log/DriverLog.h"
#include "driver/identify/FileIdentifiers.h"
#include "driver/run/IdentifierChange.h"
#include "driver/run/RecordIdentifier.h"
#include "driver/run/UnidentifiedFile.h"
#include "driver/text/SourceTree.h"
#include "platform/FileSystem.h"
#include "platform/ResourceShortage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <map>
#include <tuple>

namespace {

const QString rootPathVariable = QStringLiteral("$ROOTPATH");

// Moved rows equal in file, line, column, message and tag are one row: the
// first one kept.
struct MovedRowOrder {
    bool operator()(const StoredRow& a, const StoredRow& b) const
    {
        return std::tie(a.file, a.line, a.column, a.message, a.tag) <
               std::tie(b.file, b.line, b.column, b.message, b.tag);
    }
};

}  // namespace

HocMerge::HocMerge(const RunContext& run) : m_run(run)
{
}

QString HocMerge::directoryText(const std::string& directory)
{
    QString text = toQString(directory);
    return useForwardSlashes(text);
}

std::vector<QString> HocMerge::findHocFiles(const std::set<QString>& directories)
{
    std::set<QString> files;
    std::set<QString> lowered;
    for (const QString& directory : directories) {
        // The listing says nothing when the directory cannot be read: a
        // shortage of descriptors or memory would pass its ".hoc" files
        // over unseen.
        const std::string local = QFile::encodeName(directory).toStdString();
        int error = 0;
        if (!directoryOpens(local, error))
            failOnResourceShortage(error, "list", local);
        const QFileInfoList entries = QDir(directory).entryInfoList(QStringList{QStringLiteral("*.hoc")});
        for (const QFileInfo& entry : entries) {
            const QString path = entry.absoluteFilePath();
            if (lowered.insert(asciiLowerCase(path)).second)
                files.insert(path);
        }
    }
    return std::vector<QString>(files.begin(), files.end());
}

QString HocMerge::expandedName(const QString& storedName, const QString& rootPath)
{
    if (storedName.startsWith(rootPathVariable, Qt::CaseSensitive))
        return rootPath + storedName.midRef(rootPathVariable.size());
    return storedName;
}

void HocMerge::progress()
{
    m_run.log.showProgress(m_total, ++m_done);
}

void HocMerge::merge(const std::set<QString>& directories)
{
    const std::vector<QString> hocFiles = findHocFiles(directories);
    m_total = static_cast<std::int32_t>(m_run.fileTable.size() + hocFiles.size());
    m_done = 0;

    // The files stored before the merge; those a ".hoc" file brings in are
    // identified when they are registered.
    // The merge stops once the run's transaction is lost: nothing of it
    // will be stored.
    // They are walked in the order of their names as stored (the table
    // itself finds a name whatever the case of its ASCII letters).
    std::vector<FileTable::value_type*> stored;
    stored.reserve(m_run.fileTable.size());
    for (auto& file : m_run.fileTable) stored.push_back(&file);
    std::sort(stored.begin(), stored.end(), [](const FileTable::value_type* a, const FileTable::value_type* b) {
        return StoredNameTextOrder()(a->first, b->first);
    });
    for (FileTable::value_type* file : stored) {
        if (m_run.database.broken())
            break;
        progress();
        reidentify(file->first, file->second);
    }

    for (const QString& path : hocFiles) {
        // Once the run's transaction is lost nothing more is written.
        if (m_run.database.broken())
            break;
        progress();
        // A file that does not open is passed over; so is anything but a
        // regular file, which SQLite would wait on (a FIFO) or misread.
        if (!QFileInfo(path).isFile())
            continue;
        if (!m_run.database.openHoc(path))
            continue;
        mergeHocFile(path);
        m_run.database.closeHoc();
    }
}

void HocMerge::reidentify(const QString& storedName, FileRegEntry& entry)
{
    const QString name = expandedName(storedName, m_run.rootPath);
    QString identifier;
    if (!identifyRecord(m_run.identifiers, entry, storedName, [&name] { return name; }, identifier)) {
        // Unknown is no change: the stored identifier and rows stay.
        m_run.log.logPairQString("WARNING: Unable to identify file, keeping its stored identifier : ", name);
        reportUnidentified(m_run, entry.number, name);
        return;
    }
    if (CompactIdentifier(identifier) == entry.identifier)
        return;

    // The stored rows move to their new lines; rows equal but for their
    // old line are one row.
    std::set<StoredRow, MovedRowOrder> moved;
    const IdentifierChange how{"WARNING: Patching suppression records to new location", false,
                               LostRowFile::storedNumber, [&moved](const StoredRow& row) { moved.insert(row); },
                               [&] { return insertRows(moved); }};
    changeIdentifier(m_run, entry, storedName, name, identifier, how);
}

template <typename Rows>
bool HocMerge::insertRows(const Rows& rows)
{
    for (const StoredRow& row : rows)
        if (!m_run.database.insertMovedRow(row))
            return false;
    return true;
}

void HocMerge::mergeHocFile(const QString& path)
{
    // A table that cannot be read whole is merged as far as it was read.
    std::map<QString, HocFileEntry> files;
    m_run.database.readHocFiles(path, files);
    for (const auto& [hocName, hocFile] : files) {
        // Once the run's transaction is lost nothing more is written.
        if (m_run.database.broken())
            break;
        const FileRegEntry& entry = baselineEntry(hocName);
        // Rows under a number that names no file would be lost to every
        // later run: a file whose registration failed gets none.
        if (!entry.registered)
            continue;
        if (!m_run.database.startHocRows(hocFile.number))
            continue;
        // The file's rows are read whole, then written.
        m_rows.clear();
        HocRow row;
        while (m_run.database.nextHocRow(row)) m_rows.push_back(row);
        if (!m_run.database.mergeRows(entry.number, m_rows))
            break;
    }
}

FileRegEntry& HocMerge::baselineEntry(const QString& hocName)
{
    const QString storedName = BaselineImport::storedName(hocName, m_run.rootPath);
    const auto [it, added] = m_run.fileTable.try_emplace(storedName);
    FileRegEntry& entry = it->second;
    if (!added)
        return entry;

    m_run.log.logPairQString("adding file to filetable : ", hocName);
    // Identified by the path it stands for, as the next run re-identifies
    // it: a "$ROOTPATH" name is expanded. Unknown is stored as "".
    QString identifier;
    identifyRecord(
        m_run.identifiers, entry, storedName, [&] { return expandedName(storedName, m_run.rootPath); }, identifier);
    qint64 number = 0;
    if (m_run.database.insertFile(storedName, identifier, false, number)) {
        entry.number = number;
        entry.storeIdentifier(identifier);
        entry.registered = true;
    }
    return entry;
}

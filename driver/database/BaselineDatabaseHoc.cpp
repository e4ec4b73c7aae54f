// The statements BaselineDatabase runs on the ".hoc" files of the merge.
// A ".hoc" file is another connection: its failures are logged and skip
// only what they concern; they never touch the run's transaction.

#include "driver/database/BaselineDatabase.h"

#include "driver/log/DriverLog.h"
#include "platform/RegularFile.h"
#include "platform/ResourceShortage.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <cerrno>
#include <string>

namespace {

const char* const hocConnectionName = "hocdb";
const char* const hocDriverName = "QSQLITE";
// The same password as the baseline's.
const char* const hocPassword = "wicks";
const char* const hocFileTableSelect = "SELECT FR_Primary, FR_Name, FR_Ident FROM RF_FileReg;";

// The "hocdb" connection, added on first use and kept for the process. It
// opens its files read-only: a ".hoc" file is never written, nor created.
QSqlDatabase hocConnection()
{
    const QString name = QString::fromLatin1(hocConnectionName);
    QSqlDatabase connection = QSqlDatabase::contains(name)
                                  ? QSqlDatabase::database(name, false)
                                  : QSqlDatabase::addDatabase(QString::fromLatin1(hocDriverName), name);
    connection.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    return connection;
}

}  // namespace

bool BaselineDatabase::openHoc(const QString& path)
{
    m_hoc = hocConnection();
    m_hoc.setDatabaseName(path);
    if (!m_hoc.isOpen() && !m_hoc.open(QString(), QString::fromLatin1(hocPassword))) {
        // A ".hoc" file passed over for a shortage of descriptors or memory
        // would leave its rows out of a run that reports success. SQLite does
        // not say why it could not open the file: an open of our own does.
        const std::string local = QFile::encodeName(path).toStdString();
        if (m_hoc.lastError().nativeErrorCode() == QLatin1String("7"))  // SQLITE_NOMEM
            failOnResourceShortage(ENOMEM, "open", local);
        int error = 0;
        if (!regularFileOpens(local, error))
            failOnResourceShortage(error, "open", local);
        return false;
    }
    // One read of the whole file: its lock is taken once, not again (with
    // the checks of the file that come with it) for every file's rows.
    // Without it each select takes its own.
    m_hocRead = m_hoc.transaction();
    return true;
}

void BaselineDatabase::closeHoc()
{
    // Let go of the statement before the connection closes.
    m_hocRows.release();
    if (m_hocRead)
        m_hoc.rollback();
    m_hocRead = false;
    m_hoc.close();
    m_hoc = QSqlDatabase();
}

bool BaselineDatabase::readHocFiles(const QString& path, std::map<QString, HocFileEntry>& files)
{
    QSqlQuery query(m_hoc);
    query.setForwardOnly(true);
    const bool read = query.exec(QString::fromLatin1(hocFileTableSelect));
    if (read) {
        while (query.next()) {
            HocFileEntry& file = files[query.value(1).toString()];
            file.number = query.value(0).toInt();
            file.identifier = query.value(2).toString();
        }
    } else {
        m_log.logPairQString("ERROR : unable to retrieve files from hoc", path);
        logErrorTexts(query.lastError());
    }
    query.finish();
    return read;
}

bool BaselineDatabase::startHocRows(std::int64_t number)
{
    // The rows are read straight through SQLite: there are as many as in
    // the baseline itself. A select that does not prepare is tried again
    // for the next file.
    if ((!m_hocRows.prepared() && !m_hocRows.prepare(m_hoc, rowSelectText())) || !m_hocRows.start(&number, 1)) {
        m_log.log("ERROR: unable to retrieve suppressions from the hoc file");
        return false;
    }
    m_hocRowsFirst = true;
    return true;
}

bool BaselineDatabase::nextHocRow(HocRow& row)
{
    const bool first = m_hocRowsFirst;
    m_hocRowsFirst = false;
    if (!m_hocRows.next()) {
        // A select that fails on its first row did not execute; one that
        // fails later ends its rows there.
        if (first && m_hocRows.failed())
            m_log.log("ERROR: unable to retrieve suppressions from the hoc file");
        return false;
    }
    row.state = m_hocRows.qtIntAt(1);
    row.line = m_hocRows.qtIntAt(2);
    row.column = m_hocRows.qtIntAt(3);
    row.message = m_hocRows.qtIntAt(4);
    return true;
}

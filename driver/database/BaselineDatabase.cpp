#include "driver/database/BaselineDatabase.h"

#include "driver/log/DriverLog.h"
#include "driver/database/OdlSqliteDriver.h"
#include "platform/RegularFile.h"
#include "platform/ResourceShortage.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

namespace {

const char* const password = "wicks";

// The schema, in creation order, with the line logged before each statement
// (none for two of them) and the message of its failure.
struct SchemaStep {
    const char* before;
    const char* statement;
    const char* failure;
};

const SchemaStep schemaSteps[] = {
    {"creating file table",
     "CREATE TABLE RF_FileReg (FR_Primary INTEGER, FR_Name TEXT NULL, FR_Ident TEXT NULL, FR_CMAF BOOLEAN NULL, "
     "PRIMARY KEY(FR_Primary));",
     "ERROR : file table creation error "},
    {"creating file table index", "CREATE INDEX IDX_RF_FileReg ON RF_FileReg(FR_Name);",
     "ERROR : file table index creation error "},
    {"creating suppression table", "CREATE TABLE DT_Tag (TG_Primary, TG_Name TEXT, PRIMARY KEY(TG_Primary));",
     "ERROR : suppression table creation error "},
    {"creating tag table index", "CREATE INDEX IDX_DT_Tag ON DT_Tag(TG_Name);",
     "ERROR : tag table index creation error "},
    {nullptr,
     "CREATE TABLE DT_Suppression (SP_FileReg INTEGER, SP_State INTEGER, SP_Line INTEGER, SP_Column INTEGER, "
     "SP_Message INTEGER, SP_Tag INTEGER, PRIMARY KEY(SP_FileReg, SP_Line, SP_Column, SP_Message, SP_Tag), "
     "FOREIGN KEY(SP_FileReg) REFERENCES RF_FileReg(FR_Primary), FOREIGN KEY(SP_Tag) REFERENCES "
     "DT_Tag(TG_Primary));",
     "ERROR : suppression table creation error "},
    {"creating suppression table index", "CREATE INDEX IDX_DT_Suppression ON DT_Suppression(SP_FileReg);",
     "ERROR : suppression table index creation error "},
    {nullptr, "INSERT INTO DT_Tag(TG_Primary, TG_Name) VALUES(1, \"BLSup\");", "ERROR : default tag creation error "},
};

const char* const fileTableSelect = "SELECT FR_Primary, FR_Name, FR_Ident TEXT FROM RF_FileReg;";
const char* const fileInsert = "INSERT INTO RF_FileReg (FR_Name, FR_Ident, FR_CMAF) VALUES (?, ?, ?);";
const char* const identUpdate = "UPDATE RF_FileReg SET FR_Ident = ? WHERE FR_Primary = ?;";
const char* const activeRowSelect =
    "SELECT SP_FileReg, SP_State, SP_Line, SP_Column, SP_Message, SP_Tag FROM DT_Suppression WHERE SP_FileReg = ? "
    "AND SP_State = 1;";
const char* const rowSelect =
    "SELECT SP_FileReg, SP_State, SP_Line, SP_Column, SP_Message, SP_Tag FROM DT_Suppression WHERE SP_FileReg = ?;";
const char* const rowDelete = "DELETE FROM DT_Suppression WHERE SP_FileReg = ?";
const char* const rowInsert =
    "INSERT OR IGNORE INTO DT_Suppression (SP_FileReg, SP_State, SP_Line, SP_Column, SP_Message, SP_Tag) VALUES "
    "(?,?,?,?,?,?);";
const char* const storedKeySelect =
    "SELECT SP_Line, SP_Column, SP_Message FROM DT_Suppression WHERE SP_FileReg = ? AND SP_Tag = 1;";
const char* const mergeInsert =
    "INSERT OR REPLACE INTO DT_Suppression (SP_FileReg, SP_State, SP_Line, SP_Column, SP_Message, SP_Tag) VALUES "
    "(:file, :stat, :line, :colm, :mess, :stag);";
// The merge insert of a group of rows: the sizes of the groups a file's rows
// are written in, largest first (a file of n rows takes at most one group of
// each size below 64, and a last row on its own).
const int largestMergeGroup = 64;
const int mergeGroupSizes[] = {largestMergeGroup, 32, 16, 8, 4, 2};
const char* const mergeGroupRow =
    "INSERT OR REPLACE INTO DT_Suppression (SP_FileReg, SP_State, SP_Line, SP_Column, SP_Message, SP_Tag) VALUES "
    "(?,?,?,?,?,1);";

// The statement of `rows` rows from a one-row insert that ends with its
// values' "(...);": the values repeated, comma-separated.
std::string manyRowsText(const char* oneRow, std::size_t rows)
{
    const std::string single(oneRow, std::strlen(oneRow) - 1);
    const std::string values = "," + single.substr(single.rfind('('));
    std::string text = single;
    for (std::size_t i = 1; i < rows; ++i) text += values;
    return text + ';';
}
// The rows of a file whose identifier changed, moved to their new lines
// with their own state and tag.
const char* const movedRowInsert =
    "INSERT OR IGNORE INTO DT_Suppression (SP_FileReg, SP_State, SP_Line, SP_Column, SP_Message, SP_Tag) VALUES "
    "(:file, :stat, :line, :colm, :mess, :stag);";
const char* const triggerCount = "SELECT count(*) FROM sqlite_master WHERE type = 'trigger';";

// The savepoint of one file's changes (BaselineDatabase::beginFileChange).
const char* const fileChangeBegin = "SAVEPOINT file_change;";
const char* const fileChangeRelease = "RELEASE file_change;";
const char* const fileChangeUndo = "ROLLBACK TO file_change;";

// The write lock is taken at once, so that a file that is no database, a
// read-only file or one another process is writing shows at the start.
const char* const transactionStart = "BEGIN IMMEDIATE;";

// How long the run waits for a lock another process holds on the file
// before a statement fails with "database is locked": once for the whole
// opening (however many of its steps meet the lock), then for each
// statement of the run and for the commit.
const int lockWaitMilliseconds = 5000;

// The connection's wait for a lock, given to each of the opening's opens:
// what is left of `deadline` (the whole wait when it has none).
QString busyTimeoutOption(const QDeadlineTimer& deadline)
{
    const qint64 left = deadline.isForever() ? lockWaitMilliseconds : deadline.remainingTime();
    return QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(left);
}

// The columns every statement of the run reads or writes: a file in which
// one of them does not prepare is not a baseline.
const char* const schemaProbes[] = {
    "SELECT FR_Primary, FR_Name, FR_Ident, FR_CMAF FROM RF_FileReg LIMIT 0;",
    "SELECT TG_Primary, TG_Name FROM DT_Tag LIMIT 0;",
    "SELECT SP_FileReg, SP_State, SP_Line, SP_Column, SP_Message, SP_Tag FROM DT_Suppression LIMIT 0;",
};

// SQLite's result codes after which the run's transaction cannot be
// trusted: SQLite may have rolled it back by itself (full disk, I/O error,
// out of memory), the file is damaged, or a write could not be made (a lock
// held elsewhere, a read-only file or directory). Statements after such a
// failure would take effect one by one, outside any transaction.
bool endsTheTransaction(const QSqlError& error)
{
    bool numeric = false;
    const int code = error.nativeErrorCode().toInt(&numeric) & 0xff;
    if (!numeric)
        return false;
    switch (code) {
    case 5:   // SQLITE_BUSY
    case 6:   // SQLITE_LOCKED
    case 7:   // SQLITE_NOMEM
    case 8:   // SQLITE_READONLY
    case 9:   // SQLITE_INTERRUPT
    case 10:  // SQLITE_IOERR
    case 11:  // SQLITE_CORRUPT
    case 13:  // SQLITE_FULL
    case 14:  // SQLITE_CANTOPEN
    case 15:  // SQLITE_PROTOCOL
    case 26:  // SQLITE_NOTADB
        return true;
    default:
        return false;
    }
}

QString reasonOf(const QSqlError& error)
{
    if (!error.databaseText().isEmpty())
        return error.databaseText();
    if (!error.driverText().isEmpty())
        return error.driverText();
    return QStringLiteral("unknown error");
}

}  // namespace

BaselineDatabase::BaselineDatabase(DriverLog& log) : m_log(log) {}

BaselineDatabase::~BaselineDatabase()
{
    // Unhooked while the SQLite connection still exists.
    m_guard.detach();
    releaseStatements();
    if (m_database.isOpen())
        m_database.close();
    m_database = QSqlDatabase();
    if (m_added)
        QSqlDatabase::removeDatabase(QString::fromLatin1(QSqlDatabase::defaultConnection));
}

void BaselineDatabase::logErrorTexts(const QSqlError& error)
{
    m_log.logQString(error.databaseText());
    m_log.logQString(error.driverText());
}

void BaselineDatabase::logFailure(const char* message, const QSqlQuery& query)
{
    m_log.log(message);
    logErrorTexts(query.lastError());
    noteFailure(query.lastError());
}

void BaselineDatabase::noteFailure(const QSqlError& error)
{
    if (m_broken || !endsTheTransaction(error))
        return;
    m_broken = true;
    m_log.log("ERROR : the transaction is lost - nothing of this run will be stored");
    fail("write", "ERROR: Database '%1' failed during the run, nothing of the run was stored: %2", error,
         m_failureText);
}

QString BaselineDatabase::descriptorShortage() const
{
    int cause = 0;
    if (!regularFileOpens(QFile::encodeName(m_fileName).toStdString(), cause) && isResourceShortage(cause))
        return QString::fromLocal8Bit(fileErrorText(cause).c_str());
    return QString();
}

QString BaselineDatabase::shortageIn(const QSqlError& error) const
{
    bool numeric = false;
    const int extended = error.nativeErrorCode().toInt(&numeric);
    if (!numeric)
        return QString();
    if ((extended & 0xff) == 7)  // SQLITE_NOMEM
        return reasonOf(error);
    if (extended == (10 | (12 << 8)))  // SQLITE_IOERR_NOMEM
        return QString::fromLocal8Bit(fileErrorText(ENOMEM).c_str());
    // SQLite does not say why it could not open the file (or its journal):
    // an open of our own tells a shortage of descriptors, made while SQLite
    // still holds what it had open.
    if ((extended & 0xff) == 14 || (extended & 0xff) == 10)  // SQLITE_CANTOPEN, SQLITE_IOERR
        return descriptorShortage();
    return QString();
}

void BaselineDatabase::fail(const char* action, const char* format, const QSqlError& error, QString& line)
{
    const QString shortage = shortageIn(error);
    if (!shortage.isEmpty())
        line = shortageLine(action, shortage);
    else
        line = QString::fromLatin1(format).arg(m_fileName, reasonOf(error));
}

QString BaselineDatabase::shortageLine(const char* action, const QString& reason) const
{
    return QStringLiteral("Cannot %1 '%2': %3 - nothing was stored.").arg(QLatin1String(action), m_fileName, reason);
}

bool BaselineDatabase::open(const QString& fileName, QString& failure)
{
    failure.clear();
    m_fileName = fileName;
    registerOdlSqliteDriver();

    m_log.log("Loading driver");
    m_database = QSqlDatabase::addDatabase(QString::fromLatin1(baselineDriverName()));
    m_added = true;
    if (!m_database.isValid()) {
        m_log.log("ERROR : Unable to load driver");
        // Nothing can be opened without it; the reason is the system's when
        // the process is short of descriptors, else the loader's.
        QString reason = descriptorShortage();
        if (reason.isEmpty())
            reason = sqliteDriverLoadError();
        failure = QStringLiteral("Cannot load the database driver for '%1': %2 - nothing was stored.")
                      .arg(fileName, reason);
        return false;
    }

    m_log.log("Checking for database existance");
    m_database.setDatabaseName(fileName);
    // One wait for a lock held elsewhere, shared by the check of the tables,
    // the creation and the open: each waits only for what is left of it.
    m_openDeadline = QDeadlineTimer(lockWaitMilliseconds);
    m_database.setConnectOptions(busyTimeoutOption(m_openDeadline));
    const QFileInfo info(fileName);
    if (info.exists() && !info.isFile() && !info.isDir()) {
        // SQLite would open a FIFO and then wait on it for ever, holding
        // nothing; a device is no baseline either.
        m_log.log("ERROR : Unable to open database");
        failure = QStringLiteral("ERROR: Unable to open database '%1': not a regular file").arg(fileName);
        return false;
    }
    bool create = true;
    if (info.exists()) {
        m_log.log("db file exists - checking tables");
        if (m_database.open(QString(), QString::fromLatin1(password))) {
            if (!m_database.tables(QSql::Tables).isEmpty()) {
                m_log.log("successfully retrieved tables - using db");
                create = false;
            }
            m_database.close();
        }
    }
    if (create)
        createDatabase();
    if (!m_createShortage.isEmpty()) {
        // The tables could not be made: the file would read as no baseline.
        m_log.log("ERROR : Unable to open database");
        failure = shortageLine("create", m_createShortage);
        return false;
    }

    m_log.logPairQString("Opening database : ", fileName);
    m_database.setConnectOptions(busyTimeoutOption(m_openDeadline));
    if (!m_database.open(QString(), QString::fromLatin1(password))) {
        m_log.log("ERROR : Unable to open database");
        fail("open", "ERROR: Unable to open database '%1': %2", m_database.lastError(), failure);
        return false;
    }

    QSqlQuery start(m_database);
    if (!start.exec(QString::fromLatin1(transactionStart))) {
        m_log.log("WARNING : Unable to initialise a transaction");
        fail("open", "ERROR: Unable to start a transaction on database '%1': %2", start.lastError(), failure);
        start = QSqlQuery();
        m_database.close();
        return false;
    }
    // Only a baseline is ever written to: a database of other tables (or a
    // file that only looks like one) is left as it is.
    for (const char* probe : schemaProbes) {
        if (!start.prepare(QString::fromLatin1(probe))) {
            m_log.log("ERROR : Unable to open database");
            fail("open", "ERROR: Database '%1' is not a baseline, it was left untouched: %2", start.lastError(),
                 failure);
            start = QSqlQuery();
            m_database.rollback();
            m_database.close();
            return false;
        }
    }
    // Unknown counts as having triggers: no insert is then left out.
    m_hasTriggers = !start.exec(QString::fromLatin1(triggerCount)) || !start.next() || start.value(0).toLongLong() != 0;
    // The run's statements and its commit each wait the whole time again.
    start.exec(QStringLiteral("PRAGMA busy_timeout = %1;").arg(lockWaitMilliseconds));
    start = QSqlQuery();
    m_openDeadline = QDeadlineTimer(QDeadlineTimer::Forever);
    // From here on only the run's own commit stores anything.
    m_guard.attach(m_database);
    return true;
}

void BaselineDatabase::createDatabase()
{
    m_log.log("creating database");
    m_createShortage.clear();
    m_database.setConnectOptions(busyTimeoutOption(m_openDeadline));
    // The first shortage met, which open() then reports.
    const auto noteShortage = [this](const QSqlError& error) {
        if (m_createShortage.isEmpty())
            m_createShortage = shortageIn(error);
    };
    if (!m_database.open(QString(), QString::fromLatin1(password))) {
        m_log.log("Error: unable to open db");
        noteShortage(m_database.lastError());
        return;
    }
    {
        // The schema is made whole or not at all (a killed run leaves no
        // half schema), and only in a database that holds nothing yet: a
        // file of someone else's is never given our tables.
        QSqlQuery query(m_database);
        if (!query.exec(QString::fromLatin1(transactionStart))) {
            logFailure("Error: unable to open db", query);
            noteShortage(query.lastError());
        } else if (!query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master;")) || !query.next() ||
                   query.value(0).toLongLong() != 0) {
            m_log.log("Error: the database is not empty, its schema is not created");
            logErrorTexts(query.lastError());
            query.finish();
            m_database.rollback();
        } else {
            query.finish();
            for (const SchemaStep& step : schemaSteps) {
                if (step.before)
                    m_log.log(step.before);
                if (!query.prepare(QString::fromLatin1(step.statement)) || !query.exec()) {
                    logFailure(step.failure, query);
                    noteShortage(query.lastError());
                }
            }
            query.finish();
            if (!m_database.commit()) {
                m_log.log("Error: unable to open db");
                logErrorTexts(m_database.lastError());
                noteShortage(m_database.lastError());
                m_database.rollback();
            }
        }
    }
    m_broken = false;
    m_log.log("Database creationg complete");
    m_database.close();
    m_log.log("");
}

bool BaselineDatabase::loadFileTable(FileTable& table)
{
    m_log.log("retrieving file table");
    QSqlQuery query(m_database);
    query.setForwardOnly(true);
    if (!query.exec(QString::fromLatin1(fileTableSelect))) {
        logFailure("ERROR : unable to retrieve files", query);
        return false;
    }
    while (query.next()) {
        // Of names that are one under the run's path rule (stored by an
        // earlier version) the first stored stands for the file.
        const auto [stored, added] = table.try_emplace(query.value(1).toString());
        if (!added)
            continue;
        FileRegEntry& entry = stored->second;
        entry.number = query.value(0).toLongLong();
        entry.identifier = query.value(2).toString();
        entry.registered = true;
        entry.loaded = true;
    }
    return true;
}

void BaselineDatabase::finishStatements()
{
    for (Statement* statement : {&m_identUpdate, &m_activeRowSelect, &m_rowSelect, &m_rowDelete, &m_movedRowInsert})
        if (statement->prepared)
            statement->query.finish();
    for (SqliteStatement* statement : {&m_fileInsert, &m_rowInsert, &m_storedKeySelect, &m_mergeInsert}) statement->finish();
    for (SqliteStatement& statement : m_mergeGroups) statement.finish();
    for (SqliteStatement& statement : m_rowBatchInsert) statement.finish();
}

void BaselineDatabase::releaseStatements()
{
    for (Statement* statement : {&m_identUpdate, &m_activeRowSelect, &m_rowSelect, &m_rowDelete, &m_movedRowInsert}) {
        statement->query = QSqlQuery();
        statement->prepared = false;
    }
    for (SqliteStatement* statement : {&m_fileInsert, &m_rowInsert, &m_storedKeySelect, &m_mergeInsert}) statement->release();
    for (SqliteStatement& statement : m_mergeGroups) statement.release();
    for (SqliteStatement& statement : m_rowBatchInsert) statement.release();
}

bool BaselineDatabase::commitAndClose(QString& failure)
{
    failure.clear();
    finishStatements();
    // After a failure that lost the transaction nothing is committed: what
    // SQLite still holds of the run is only part of it.
    if (!m_broken && (m_guard.lost() || !m_guard.inTransaction())) {
        m_broken = true;
        m_log.log("ERROR : the transaction is lost - nothing of this run will be stored");
        m_failureText = QStringLiteral("ERROR: Database '%1' failed during the run, nothing of the run was stored: "
                                       "its transaction was rolled back")
                            .arg(m_fileName);
    }
    bool committed = !m_broken && m_guard.commit(m_database);
    if (m_broken) {
        m_log.log("WARNING : Unable to commit open transaction");
        failure = m_failureText;
        m_guard.rollback(m_database);
    } else if (!committed) {
        m_log.log("WARNING : Unable to commit open transaction");
        fail("commit to", "ERROR: Unable to commit to database '%1', the run's changes were rolled back: %2",
             m_database.lastError(), failure);
        m_guard.rollback(m_database);
    }
    m_guard.detach();
    m_log.logPairQString("Closing database : ", m_fileName);
    releaseStatements();
    m_database.close();
    m_log.log("");
    return committed;
}

QSqlQuery& BaselineDatabase::prepared(Statement& statement, const char* text)
{
    if (!statement.prepared) {
        statement.query = QSqlQuery(m_database);
        statement.query.setForwardOnly(true);
        // A statement that does not prepare is tried again on its next use;
        // its exec reports the error meanwhile.
        statement.prepared = statement.query.prepare(QString::fromLatin1(text));
    }
    return statement.query;
}

bool BaselineDatabase::beginFileChange()
{
    if (broken())
        return false;
    QSqlQuery query(m_database);
    if (!query.exec(QString::fromLatin1(fileChangeBegin))) {
        logFailure("ERROR : unable to start the changes of a file", query);
        return false;
    }
    return true;
}

bool BaselineDatabase::endFileChange(bool keep)
{
    if (broken())
        return false;
    // No statement may be left reading when the savepoint is undone.
    finishStatements();
    QSqlQuery query(m_database);
    if (keep) {
        if (query.exec(QString::fromLatin1(fileChangeRelease)))
            return true;
        logFailure("ERROR : unable to keep the changes of a file", query);
    } else if (query.exec(QString::fromLatin1(fileChangeUndo)) &&
               query.exec(QString::fromLatin1(fileChangeRelease))) {
        return true;
    } else {
        logFailure("ERROR : unable to undo the changes of a file", query);
    }
    // The transaction may hold part of the file's change.
    if (!m_broken) {
        m_broken = true;
        m_log.log("ERROR : the transaction is lost - nothing of this run will be stored");
        fail("write", "ERROR: Database '%1' failed during the run, nothing of the run was stored: %2",
             query.lastError(), m_failureText);
    }
    return false;
}

bool BaselineDatabase::insertFile(const QString& name, const QString& identifier, bool crossModule, qint64& number)
{
    if (broken())
        return false;
    // A statement that does not prepare is tried again on its next use.
    if (!m_fileInsert.prepared())
        m_fileInsert.prepare(m_database, fileInsert);
    const std::int64_t flag = crossModule ? 1 : 0;
    if (!m_fileInsert.run({&name, &identifier}, &flag, 1)) {
        m_log.log("ERROR : unable to add file");
        logErrorTexts(m_fileInsert.error());
        noteFailure(m_fileInsert.error());
        return false;
    }
    number = m_fileInsert.lastInsertRowId();
    return true;
}

bool BaselineDatabase::updateIdent(const QString& identifier, qint64 number, const QString& nameForLog)
{
    if (broken())
        return false;
    QSqlQuery& query = prepared(m_identUpdate, identUpdate);
    query.bindValue(0, identifier);
    query.bindValue(1, number);
    if (!query.exec()) {
        logFailure("ERROR: Unable to update file record", query);
        m_log.logPairQString("Skipping update for file : ", nameForLog);
        return false;
    }
    return true;
}

const char* BaselineDatabase::rowSelectText()
{
    return rowSelect;
}

bool BaselineDatabase::selectActiveRows(qint64 number, std::vector<StoredRow>& rows)
{
    return readRows(m_activeRowSelect, activeRowSelect, number, rows);
}

bool BaselineDatabase::selectRows(qint64 number, std::vector<StoredRow>& rows)
{
    return readRows(m_rowSelect, rowSelect, number, rows);
}

bool BaselineDatabase::readRows(Statement& statement, const char* text, qint64 number, std::vector<StoredRow>& rows)
{
    if (broken())
        return false;
    QSqlQuery& query = prepared(statement, text);
    query.bindValue(0, number);
    if (!query.exec()) {
        noteFailure(query.lastError());
        return false;
    }
    while (query.next()) {
        StoredRow row;
        row.file = query.value(0).toLongLong();
        row.state = query.value(1).toInt();
        row.line = query.value(2).toInt();
        row.column = query.value(3).toInt();
        row.message = query.value(4).toInt();
        row.tag = query.value(5).toLongLong();
        rows.push_back(row);
    }
    query.finish();
    return true;
}

bool BaselineDatabase::deleteRows(qint64 number, const QString& nameForLog)
{
    if (broken())
        return false;
    QSqlQuery& query = prepared(m_rowDelete, rowDelete);
    query.bindValue(0, number);
    if (!query.exec()) {
        m_log.logPairQString("ERROR: Unable to delete suppression records for : ", nameForLog);
        logErrorTexts(query.lastError());
        noteFailure(query.lastError());
        m_log.logPairQString("Skipping update for file : ", nameForLog);
        return false;
    }
    return true;
}

bool BaselineDatabase::insertRow(qint64 file, int state, int line, int column, int message)
{
    if (broken())
        return false;
    // A statement that does not prepare is tried again on its next use.
    if (!m_rowInsert.prepared())
        m_rowInsert.prepare(m_database, rowInsert);
    const std::int64_t values[] = {file, state, line, column, message, 1};
    if (!m_rowInsert.run(values, 6)) {
        m_log.log("ERROR : unable to add suppression record");
        logErrorTexts(m_rowInsert.error());
        noteFailure(m_rowInsert.error());
        return false;
    }
    return true;
}

bool BaselineDatabase::insertRows(qint64 file, const NewRow* rows, std::size_t count, bool stopAtFailure)
{
    bool stored = true;
    std::size_t done = 0;
    while (done < count) {
        if (broken())
            return false;
        // The largest batch that the rows left fill; one row alone, or
        // every row where the baseline has triggers (an ignored row still
        // fires them, and a trigger may refuse any one row).
        std::size_t size = 1;
        if (!m_hasTriggers)
            while (size < (std::size_t(1) << rowBatchStatements) && 2 * size <= count - done) size *= 2;
        if (size > 1) {
            if (insertBatch(file, rows + done, size)) {
                done += size;
                continue;
            }
            if (broken())
                return false;
        }
        // Row by row: also the rows of a batch that SQLite refused.
        for (const std::size_t end = done + size; done < end; ++done) {
            const NewRow& row = rows[done];
            if (insertRow(file, row.state, row.line, row.column, row.message))
                continue;
            stored = false;
            if (stopAtFailure)
                return false;
        }
    }
    return stored;
}

bool BaselineDatabase::insertBatch(qint64 file, const NewRow* rows, std::size_t count)
{
    int level = 0;
    while ((std::size_t(2) << level) < count) ++level;
    SqliteStatement& statement = m_rowBatchInsert[level];
    if (!statement.prepared() && !statement.prepare(m_database, manyRowsText(rowInsert, count).c_str()))
        return false;
    std::int64_t values[6 << rowBatchStatements];
    std::int64_t* value = values;
    for (std::size_t i = 0; i < count; ++i)
        for (const std::int64_t v : {std::int64_t(file), std::int64_t(rows[i].state), std::int64_t(rows[i].line),
                                     std::int64_t(rows[i].column), std::int64_t(rows[i].message), std::int64_t(1)})
            *value++ = v;
    if (statement.run(values, static_cast<int>(value - values)))
        return true;
    if (endsTheTransaction(statement.error())) {
        m_log.log("ERROR : unable to add suppression record");
        logErrorTexts(statement.error());
        noteFailure(statement.error());
    }
    return false;
}

bool BaselineDatabase::selectStoredKeys(qint64 number, std::vector<StoredKey>& keys)
{
    if (broken() || m_hasTriggers)
        return false;
    if (!m_storedKeySelect.prepared() && !m_storedKeySelect.prepare(m_database, storedKeySelect))
        return false;
    const std::int64_t file = number;
    if (!m_storedKeySelect.start(&file, 1))
        return false;
    keys.clear();
    while (m_storedKeySelect.next()) {
        StoredKey key;
        if (m_storedKeySelect.integerAt(0, key.line) && m_storedKeySelect.integerAt(1, key.column) &&
            m_storedKeySelect.integerAt(2, key.message))
            keys.push_back(key);
    }
    if (m_storedKeySelect.failed()) {
        noteFailure(m_storedKeySelect.error());
        keys.clear();
        return false;
    }
    std::sort(keys.begin(), keys.end());
    return true;
}

bool BaselineDatabase::mergeRow(qint64 file, int state, int line, int column, int message)
{
    if (broken())
        return false;
    // A statement that does not prepare is tried again on its next use.
    if (!m_mergeInsert.prepared() && m_mergeInsert.prepare(m_database, mergeInsert) &&
        !m_mergeInsert.hasParameters({":file", ":stat", ":line", ":colm", ":mess", ":stag"}))
        m_mergeInsert.release();
    const std::int64_t values[] = {file, state, line, column, message, 1};
    if (!m_mergeInsert.run(values, 6)) {
        m_log.log("ERROR: unable to add suppression from hoc");
        noteFailure(m_mergeInsert.error());
        return false;
    }
    return true;
}

bool BaselineDatabase::mergeRows(qint64 file, const std::vector<HocRow>& rows)
{
    static_assert(sizeof mergeGroupSizes / sizeof mergeGroupSizes[0] == mergeGroupKinds, "one statement per size");
    std::size_t next = 0;
    // A trigger could tell a group from its rows (a RAISE(FAIL) keeps the
    // rows before it): such a baseline gets one statement per row.
    if (!m_hasTriggers) {
        for (int kind = 0; kind < mergeGroupKinds && !m_mergeGroupsRefused; ++kind) {
            const std::size_t size = std::size_t(mergeGroupSizes[kind]);
            for (; rows.size() - next >= size && !m_mergeGroupsRefused; next += size) {
                if (mergeGroup(kind, file, &rows[next]))
                    continue;
                if (broken())
                    return false;
                // SQLite undid the group's statement: its rows one by one,
                // each failure logged.
                for (std::size_t i = next; i < next + size; ++i)
                    if (!mergeRow(file, rows[i].state, rows[i].line, rows[i].column, rows[i].message) && broken())
                        return false;
            }
        }
    }
    for (; next < rows.size(); ++next)
        if (!mergeRow(file, rows[next].state, rows[next].line, rows[next].column, rows[next].message) && broken())
            return false;
    return !broken();
}

bool BaselineDatabase::mergeGroup(int kind, qint64 file, const HocRow* rows)
{
    if (broken())
        return false;
    const int size = mergeGroupSizes[kind];
    SqliteStatement& statement = m_mergeGroups[kind];
    if (!statement.prepared() && !statement.prepare(m_database, manyRowsText(mergeGroupRow, std::size_t(size)).c_str())) {
        // Row by row from here on.
        m_mergeGroupsRefused = true;
        return false;
    }
    std::int64_t values[5 * largestMergeGroup];
    for (int i = 0; i < size; ++i) {
        std::int64_t* row = values + 5 * i;
        row[0] = file;
        row[1] = rows[i].state;
        row[2] = rows[i].line;
        row[3] = rows[i].column;
        row[4] = rows[i].message;
    }
    if (!statement.run(values, 5 * size)) {
        noteFailure(statement.error());
        return false;
    }
    return true;
}

bool BaselineDatabase::insertMovedRow(const StoredRow& row)
{
    if (broken())
        return false;
    QSqlQuery& query = prepared(m_movedRowInsert, movedRowInsert);
    query.bindValue(QStringLiteral(":file"), row.file);
    query.bindValue(QStringLiteral(":stat"), row.state);
    query.bindValue(QStringLiteral(":line"), row.line);
    query.bindValue(QStringLiteral(":colm"), row.column);
    query.bindValue(QStringLiteral(":mess"), row.message);
    query.bindValue(QStringLiteral(":stag"), row.tag);
    if (!query.exec()) {
        m_log.log("Unable to insert suppression");
        noteFailure(query.lastError());
        return false;
    }
    return true;
}

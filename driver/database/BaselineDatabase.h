#pragma once
// The baseline database: an SQLite file with the tables RF_FileReg, DT_Tag
// and DT_Suppression, opened (and created when missing or without tables) on
// the default connection through the driver "ODL_QSQLITE". Every change of a
// run happens inside one transaction, committed at the end. Each statement
// kind is prepared once per run and bound afresh for every use.
// It runs every statement of a run: on the baseline and on the ".hoc" files
// the merge reads (BaselineDatabaseHoc.cpp).
//
// Failures follow driver/'s convention (log/Failures.h): a statement that
// fails writes its message, then the database's and the driver's error
// texts, to the log and returns false; the caller goes on. A failure that
// ends the run leaves the database broken(); opening, starting the
// transaction and committing hand the one line for standard error through
// their trailing `failure`.
// The statements run once per file or row (the file insert, the row insert,
// the merge insert and the read of a file's stored keys) go straight to
// SQLite on the connection's own handle; every other statement through Qt.

#include "driver/database/FileTable.h"
#include "driver/database/TransactionGuard.h"
#include "driver/database/SqliteStatement.h"

#include <QDeadlineTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

class DriverLog;

// The key of a stored row with tag 1, as SQLite compares keys: only
// integers can equal the integers the run writes.
struct StoredKey {
    std::int64_t line = 0;
    std::int64_t column = 0;
    std::int64_t message = 0;
    bool operator<(const StoredKey& other) const
    {
        return std::tie(line, column, message) < std::tie(other.line, other.column, other.message);
    }
    bool operator==(const StoredKey& other) const
    {
        return line == other.line && column == other.column && message == other.message;
    }
};

// One row of a file for BaselineDatabase::insertRows.
struct NewRow {
    int state = 0;
    int line = 0;
    int column = 0;
    int message = 0;
};

// One stored suppression row, as the row selects read it.
struct StoredRow {
    qint64 file = 0;
    int state = 0;
    int line = 0;
    int column = 0;
    int message = 0;
    qint64 tag = 0;
};

// A file of a ".hoc" file's table.
struct HocFileEntry {
    std::int32_t number = 0;
    QString identifier;
};

// One row of a ".hoc" file, its values read as 32-bit numbers.
struct HocRow {
    int state = 0;
    int line = 0;
    int column = 0;
    int message = 0;
};

class BaselineDatabase {
public:
    explicit BaselineDatabase(DriverLog& log);
    // Closes the connection (without committing: an open transaction is
    // lost) and removes it.
    ~BaselineDatabase();
    BaselineDatabase(const BaselineDatabase&) = delete;
    BaselineDatabase& operator=(const BaselineDatabase&) = delete;

    // Loads the driver, creates the schema unless `fileName` is a database
    // with tables, opens it and starts the transaction, each step logged.
    // False when the database cannot be opened, the transaction cannot be
    // started (another process holds the file longer than the wait of 5 s,
    // one for every step of the opening together; a read-only file) or the
    // file is not a baseline (its tables lack our columns): the connection
    // is then closed, nothing was written, and
    // `failure` is the line for standard error (empty on success). When the
    // driver cannot be loaded, or the schema cannot be made or the file
    // opened for a shortage of descriptors or memory, the line is "Cannot
    // <action> '<file>': <reason> - nothing was stored.".
    bool open(const QString& fileName, QString& failure);
    // Creates the schema in the file the connection names: the seven
    // statements, each logged, in one transaction; a failed one is logged and
    // the next follows. Nothing is created in a database that already holds
    // something (it is logged and left as it is). Returns nothing: the open
    // that follows decides whether the file can be used.
    void createDatabase();
    // Reads RF_FileReg into `table` (name to number and identifier); of
    // names that are one under the table's rule the first row counts.
    // False, logged, when the select fails; the table is then left empty.
    bool loadFileTable(FileTable& table);
    // Commits, logs the closing and closes. False when the commit failed or
    // the database is broken(): the transaction is then rolled back (the
    // file stays as it was before the run) and `failure` is the line for
    // standard error (empty on success).
    bool commitAndClose(QString& failure);

    // Registers a file; on success `number` is its new FR_Primary.
    bool insertFile(const QString& name, const QString& identifier, bool crossModule, qint64& number);
    // Stores a file's new identifier; a failure also logs "Skipping update
    // for file : " with `nameForLog`.
    bool updateIdent(const QString& identifier, qint64 number, const QString& nameForLog);
    // The active rows (state 1) of a file. False, not logged, when the
    // select does not execute.
    bool selectActiveRows(qint64 number, std::vector<StoredRow>& rows);
    // Every row of a file, in the same way.
    bool selectRows(qint64 number, std::vector<StoredRow>& rows);
    // Deletes every row of a file; a failure is logged naming `nameForLog`.
    bool deleteRows(qint64 number, const QString& nameForLog);
    // Adds one suppression row with tag 1 unless its key is stored already.
    bool insertRow(qint64 file, int state, int line, int column, int message);
    // Adds the `count` rows of file `file` in their order, each as insertRow
    // adds it (a failed row logged as there). With `stopAtFailure` the rows
    // after the first failed one are not tried. True when every row was
    // stored. Rows go several to a statement where that stores and logs the
    // same as one by one: the baseline has no triggers, and a statement that
    // SQLite refuses (a rule of the table) is undone and its rows are tried
    // one by one.
    bool insertRows(qint64 file, const NewRow* rows, std::size_t count, bool stopAtFailure);
    // The keys of a file's stored rows with tag 1 whose line, column and
    // message are integers, in key order: those an insert of the file's rows
    // would ignore. False, not logged, when they cannot be known: the select
    // fails, or the baseline has triggers (an insert that is ignored still
    // fires them, so no insert may be left out).
    bool selectStoredKeys(qint64 number, std::vector<StoredKey>& keys);
    // Writes one row of a ".hoc" file over the baseline's row of the same
    // key, with tag 1 (the merge insert). A failure logs "ERROR: unable to
    // add suppression from hoc"; nothing runs once the database is broken().
    bool mergeRow(qint64 file, int state, int line, int column, int message);
    // Writes the rows of one file of a ".hoc" file, in their order, each as
    // mergeRow does: a row that fails logs its line and the next follows.
    // In a baseline without triggers the rows go a group per statement (the
    // same rows, states and row order, without a statement's start per
    // row); a group that SQLite refuses leaves nothing of itself and is
    // written again row by row. False once the database is broken().
    bool mergeRows(qint64 file, const std::vector<HocRow>& rows);

    // Writes one row of a file whose identifier changed at its new line,
    // with its state and tag, unless its key is stored already. A failure
    // logs "Unable to insert suppression"; nothing runs once the database is
    // broken().
    bool insertMovedRow(const StoredRow& row);

    // The ".hoc" files of the merge are read one at a time on the "hocdb"
    // connection, which opens them read-only (a ".hoc" file is never written
    // nor created) and is kept for the process. Their failures are logged
    // and skip only what they concern; they never touch the run's
    // transaction.
    // Opens the ".hoc" file at `path`; false when it does not open. Raises
    // U_ResourceShortage when it does not open for a shortage of
    // descriptors or memory.
    bool openHoc(const QString& path);
    // Lets go of its statements and closes it.
    void closeHoc();
    // The open ".hoc" file's table of files by name. False when the select
    // fails, logged ("ERROR : unable to retrieve files from hoc" and
    // `path`); `files` then holds what was read before.
    bool readHocFiles(const QString& path, std::map<QString, HocFileEntry>& files);
    // Starts reading the rows of file `number` of the open ".hoc" file.
    // False, logged, when the select does not start.
    bool startHocRows(std::int64_t number);
    // The next of those rows; false at their end or at a failure (one on
    // the first row is logged).
    bool nextHocRow(HocRow& row);

    // The changes of one file are made under a savepoint inside the run's
    // transaction, so that a statement SQLite refuses (a trigger, a
    // constraint) leaves the file as it was. beginFileChange opens it (false,
    // logged, when it cannot be opened: the file is then left alone);
    // endFileChange keeps its changes in the transaction (`keep`) or undoes
    // them. A savepoint that cannot be undone marks the database broken: the
    // run then stores nothing rather than half a file's change.
    bool beginFileChange();
    bool endFileChange(bool keep);

    // True after a statement failed in a way that loses the transaction
    // (full disk, I/O error, lock, read-only file, damaged file) or SQLite
    // rolled it back by itself: the run cannot go on. Every later statement
    // then fails without running, and commitAndClose rolls back. The loops
    // over files ask it before their next file.
    bool broken() const { return m_broken || m_guard.lost(); }

    const QString& fileName() const { return m_fileName; }

private:
    // The text of the row select, which ".hoc" files answer too.
    static const char* rowSelectText();
    // A statement kind, prepared on first use.
    struct Statement {
        QSqlQuery query;
        bool prepared = false;
    };

    QSqlQuery& prepared(Statement& statement, const char* text);
    bool readRows(Statement& statement, const char* text, qint64 number, std::vector<StoredRow>& rows);
    void logFailure(const char* message, const QSqlQuery& query);
    void logErrorTexts(const QSqlError& error);
    // Notes the failure of a statement: one that loses the transaction
    // makes the database broken (and logs it once).
    void noteFailure(const QSqlError& error);
    // Sets `line` to the line for standard error: `format` holds %1 for the
    // file name and %2 for SQLite's reason. A failure for a shortage of
    // descriptors or memory reads as one instead: "Cannot <action>
    // '<file>': <reason> - nothing was stored.", with the system's reason.
    void fail(const char* action, const char* format, const QSqlError& error, QString& line);
    // The shortage line for `action` on the file, for `reason`.
    QString shortageLine(const char* action, const QString& reason) const;
    // The reason of a shortage of descriptors or memory behind `error`
    // (SQLite's own text for memory, the system's for descriptors); empty
    // when it is none.
    QString shortageIn(const QSqlError& error) const;
    // The system's text when the process cannot open a descriptor for want
    // of descriptors now (an open of the database file tells); else empty.
    QString descriptorShortage() const;
    // Runs the group statement `kind` for rows from `rows` on. False,
    // not logged, when it fails (noted: it may have broken the database).
    bool mergeGroup(int kind, qint64 file, const HocRow* rows);
    // Runs the insert of `count` rows (a power of two up to
    // rowBatchStatements) in one statement. False when SQLite refused it
    // (nothing of it stored); a failure that loses the transaction is
    // logged as insertRow logs it.
    bool insertBatch(qint64 file, const NewRow* rows, std::size_t count);
    void finishStatements();
    // Lets every statement go, so that the connection can close.
    void releaseStatements();

    DriverLog& m_log;
    QString m_fileName;
    // The line for standard error once the transaction is lost, handed out
    // by commitAndClose.
    QString m_failureText;
    // Why the schema could not be created, when that was a shortage.
    QString m_createShortage;
    // The end of the opening's one wait for a lock held elsewhere (none
    // outside open()).
    QDeadlineTimer m_openDeadline{QDeadlineTimer::Forever};
    QSqlDatabase m_database;
    bool m_added = false;
    bool m_broken = false;
    TransactionGuard m_guard;
    Statement m_identUpdate;
    Statement m_activeRowSelect;
    Statement m_rowSelect;
    Statement m_rowDelete;
    Statement m_movedRowInsert;
    // Run once per file or row: straight on SQLite (see SqliteStatement).
    SqliteStatement m_fileInsert;
    SqliteStatement m_rowInsert;
    SqliteStatement m_storedKeySelect;
    SqliteStatement m_mergeInsert;
    // The merge insert of a group of rows, one statement per group size
    // (mergeGroupSizes); none are used once one did not prepare.
    static constexpr int mergeGroupKinds = 6;
    SqliteStatement m_mergeGroups[mergeGroupKinds];
    bool m_mergeGroupsRefused = false;
    // The row insert of 2, 4, 8, ... rows in one statement.
    static constexpr int rowBatchStatements = 5;
    SqliteStatement m_rowBatchInsert[rowBatchStatements];
    // The ".hoc" file being merged and the select of its rows.
    QSqlDatabase m_hoc;
    SqliteStatement m_hocRows;
    bool m_hocRowsFirst = false;
    // The open ".hoc" file is read in one transaction.
    bool m_hocRead = false;
    // The baseline has triggers: every insert runs, also one it would ignore.
    bool m_hasTriggers = false;
};

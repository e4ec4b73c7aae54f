// The baseline database: opening and creation with their log lines, the
// transaction, the statements, and the failures that end a run.

#include "driver/database/BaselineDatabase.h"
#include "driver/database/FileChange.h"
#include "driver/log/DriverLog.h"
#include "driver/database/OdlSqliteDriver.h"

#include "tests/driver/log_lines.h"
#include "core/U_ResourceShortage.h"
#include "../platform/descriptor_limit.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using log_lines::messages;

// SQL plug-ins are found through the core application object, which lives
// for the whole test program and goes before the program's exit, as in
// sedimark itself.
class ApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override { m_application = std::make_unique<QCoreApplication>(m_argc, m_argv); }
    void TearDown() override { m_application.reset(); }

private:
    int m_argc = 1;
    char m_name[14] = "database_test";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QCoreApplication> m_application;
};

::testing::Environment* const applicationEnvironment =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

// The sqlite3 shell's answer to `sql` on the file.
std::string shell(const QString& file, const std::string& sql)
{
    QProcess process;
    process.start("sqlite3", {file, QString::fromStdString(sql)});
    EXPECT_TRUE(process.waitForFinished(30000));
    return process.readAllStandardOutput().toStdString();
}

class Database : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath("baseline.sup");
        log.open("-");
    }

    QTemporaryDir dir;
    QString file;
    std::ostringstream out;
    DriverLog log{out};
    // The line for standard error that open and commitAndClose hand out.
    QString failure;
};

const std::vector<std::string> creationLines = {
    "creating database",
    "creating file table",
    "creating file table index",
    "creating suppression table",
    "creating tag table index",
    "creating suppression table index",
    "Database creationg complete",
    "",
};

TEST_F(Database, TheDriverNameGivesQtsSqliteDriverFromItsPlugin)
{
    registerOdlSqliteDriver();
    EXPECT_TRUE(QSqlDatabase::isDriverAvailable("ODL_QSQLITE"));
    std::unique_ptr<QSqlDriver> driver(createPluginSqliteDriver());
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(driver->dbmsType(), QSqlDriver::SQLite);
}

TEST_F(Database, AMissingFileIsCreatedWithTheSchemaAndItsLogLines)
{
    {
        BaselineDatabase database(log);
        ASSERT_TRUE(database.open(file, failure));
        FileTable table;
        EXPECT_TRUE(database.loadFileTable(table));
        EXPECT_TRUE(table.empty());
        EXPECT_TRUE(database.commitAndClose(failure));
    }
    std::vector<std::string> expected = {"Loading driver", "Checking for database existance"};
    expected.insert(expected.end(), creationLines.begin(), creationLines.end());
    expected.insert(expected.end(), {"Opening database :  " + file.toStdString(), "retrieving file table",
                                     "Closing database :  " + file.toStdString(), ""});
    EXPECT_EQ(messages(out.str()), expected);
    EXPECT_EQ(shell(file, "SELECT TG_Primary, TG_Name FROM DT_Tag;"), "1|BLSup\n");
}

TEST_F(Database, AnEmptyFileGetsTheSchemaAndAnExistingBaselineIsUsedAsItIs)
{
    { std::ofstream(file.toStdString()); }
    {
        BaselineDatabase database(log);
        ASSERT_TRUE(database.open(file, failure));
        EXPECT_TRUE(database.commitAndClose(failure));
    }
    std::vector<std::string> lines = messages(out.str());
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[2], "db file exists - checking tables");
    EXPECT_EQ(lines[3], "creating database");

    out.str("");
    {
        BaselineDatabase database(log);
        ASSERT_TRUE(database.open(file, failure));
        EXPECT_TRUE(database.commitAndClose(failure));
    }
    EXPECT_EQ(messages(out.str()),
              (std::vector<std::string>{"Loading driver", "Checking for database existance",
                                        "db file exists - checking tables", "successfully retrieved tables - using db",
                                        "Opening database :  " + file.toStdString(),
                                        "Closing database :  " + file.toStdString(), ""}));
}

// The rows of a file written together are stored, in the same order and
// with the same row ids, states and log lines, as written one by one: rows
// stored before and keys repeated among them are ignored, and a trigger
// that refuses a row refuses only that one (with stopAtFailure, the rows
// after it are not tried).
TEST_F(Database, RowsWrittenTogetherAreStoredAsOneByOne)
{
    struct Case {
        int rows;
        const char* trigger;  // made before the run, or null
        bool stopAtFailure;
    };
    const Case cases[] = {
        {0, nullptr, false},  {1, nullptr, false},  {2, nullptr, false},   {3, nullptr, false},
        {31, nullptr, false}, {32, nullptr, false}, {33, nullptr, false},  {64, nullptr, true},
        {71, nullptr, false}, {100, nullptr, true}, {70, "refuse", false}, {70, "refuse", true},
    };
    // The rows of a case: keys repeat every 23 rows with another state, and
    // every fifth key is stored before the run.
    const auto rowsOf = [](int count) {
        std::vector<NewRow> rows;
        for (int i = 0; i < count; ++i) rows.push_back(NewRow{i % 3 == 0 ? 1 : 0, 1 + i % 23, i % 2, 100 + i % 4});
        return rows;
    };
    // The table after a run on a fresh baseline, the log's messages and the
    // insert's result.
    const auto run = [&](const Case& c, const QString& name, bool together, bool& result) {
        QFile::remove(name);
        std::ostringstream text;
        DriverLog runLog(text);
        runLog.open("-");
        qint64 number = 0;
        {
            BaselineDatabase database(runLog);
            EXPECT_TRUE(database.open(name, failure));
            EXPECT_TRUE(database.insertFile("/src/a.c", "id", false, number));
            for (int i = 0; i < 23; i += 5) EXPECT_TRUE(database.insertRow(number, 0, 1 + i, i % 2, 100 + i % 4));
            EXPECT_TRUE(database.commitAndClose(failure));
        }
        if (c.trigger)
            shell(name, "CREATE TRIGGER refuse BEFORE INSERT ON DT_Suppression WHEN NEW.SP_Line = 9 "
                        "BEGIN SELECT RAISE(ABORT, 'line 9 refused'); END;");
        const std::vector<NewRow> rows = rowsOf(c.rows);
        {
            BaselineDatabase database(runLog);
            EXPECT_TRUE(database.open(name, failure));
            if (together) {
                result = database.insertRows(number, rows.data(), rows.size(), c.stopAtFailure);
            } else {
                result = true;
                for (const NewRow& row : rows)
                    if (!database.insertRow(number, row.state, row.line, row.column, row.message)) {
                        result = false;
                        if (c.stopAtFailure)
                            break;
                    }
            }
            EXPECT_TRUE(database.commitAndClose(failure));
        }
        return shell(name, "SELECT rowid, * FROM DT_Suppression ORDER BY rowid;") + "\n" +
               ::testing::PrintToString(messages(text.str()));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rows << " rows" << (c.trigger ? ", trigger" : "")
                                          << (c.stopAtFailure ? ", stopping" : ""));
        bool together = false, oneByOne = false;
        const std::string expected = run(c, dir.filePath("rows.sup"), false, oneByOne);
        EXPECT_EQ(run(c, dir.filePath("rows.sup"), true, together), expected);
        EXPECT_EQ(together, oneByOne);
        EXPECT_EQ(oneByOne, c.trigger == nullptr);
    }
}

TEST_F(Database, StatementsStoreFilesAndRowsAndTheCommitKeepsThem)
{
    qint64 first = 0, second = 0;
    {
        BaselineDatabase database(log);
        ASSERT_TRUE(database.open(file, failure));
        ASSERT_TRUE(database.insertFile("/src/a.c", "id-a", false, first));
        ASSERT_TRUE(database.insertFile("/src/b.h", "", true, second));
        EXPECT_NE(first, second);
        // Reused for many rows; a repeated key keeps the stored state.
        for (int line = 1; line <= 1000; ++line) ASSERT_TRUE(database.insertRow(first, line == 7 ? 1 : 0, line, 2, 100));
        EXPECT_TRUE(database.insertRow(first, 0, 7, 2, 100));
        EXPECT_TRUE(database.insertRow(second, 0, 3, 0, -5));
        std::vector<StoredRow> rows;
        ASSERT_TRUE(database.selectActiveRows(first, rows));
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].file, first);
        EXPECT_EQ(rows[0].state, 1);
        EXPECT_EQ(rows[0].line, 7);
        EXPECT_EQ(rows[0].column, 2);
        EXPECT_EQ(rows[0].message, 100);
        EXPECT_EQ(rows[0].tag, 1);
        EXPECT_TRUE(database.deleteRows(second, "/src/b.h"));
        EXPECT_TRUE(database.updateIdent("id-b", second, "/src/b.h"));
        EXPECT_TRUE(database.commitAndClose(failure));
    }
    EXPECT_EQ(shell(file, "SELECT FR_Primary, FR_Name, FR_Ident, FR_CMAF FROM RF_FileReg ORDER BY FR_Primary;"),
              std::to_string(first) + "|/src/a.c|id-a|0\n" + std::to_string(second) + "|/src/b.h|id-b|1\n");
    EXPECT_EQ(shell(file, "SELECT count(*), sum(SP_State), min(SP_Tag), max(SP_Tag), typeof(SP_Message) FROM "
                          "DT_Suppression;"),
              "1000|1|1|1|integer\n");

    BaselineDatabase database(log);
    ASSERT_TRUE(database.open(file, failure));
    FileTable table;
    ASSERT_TRUE(database.loadFileTable(table));
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[QStringLiteral("/src/a.c")].number, first);
    EXPECT_EQ(table[QStringLiteral("/src/a.c")].identifier.text(), "id-a");
    EXPECT_TRUE(table[QStringLiteral("/src/a.c")].registered);
    EXPECT_EQ(table[QStringLiteral("/src/b.h")].identifier.text(), "id-b");
}

// A file's change undone or kept under its savepoint: neither commits nor
// loses the run's transaction, and the run's commit stores what was kept.
TEST_F(Database, AFileChangeIsUndoneOrKeptInsideTheRunsTransaction)
{
    qint64 kept = 0, undone = 0;
    {
        BaselineDatabase database(log);
        ASSERT_TRUE(database.open(file, failure));
        ASSERT_TRUE(database.insertFile("/src/a.c", "a1", false, kept));
        ASSERT_TRUE(database.insertFile("/src/b.c", "b1", false, undone));
        ASSERT_TRUE(database.insertRow(undone, 1, 4, 1, 7));
        {
            FileChange change(database);
            ASSERT_TRUE(change.opened());
            ASSERT_TRUE(database.updateIdent("b2", undone, "/src/b.c"));
            ASSERT_TRUE(database.deleteRows(undone, "/src/b.c"));
            ASSERT_TRUE(database.insertRow(undone, 0, 5, 1, 7));
        }
        {
            FileChange change(database);
            ASSERT_TRUE(change.opened());
            ASSERT_TRUE(database.updateIdent("a2", kept, "/src/a.c"));
            ASSERT_TRUE(database.insertRow(kept, 0, 9, 1, 8));
            EXPECT_TRUE(change.keep());
        }
        // Nothing reached the file before the run's commit.
        EXPECT_EQ(shell(file, "SELECT count(*) FROM RF_FileReg;"), "0\n");
        EXPECT_FALSE(database.broken());
        EXPECT_TRUE(database.commitAndClose(failure));
    }
    EXPECT_EQ(shell(file, "SELECT FR_Name, FR_Ident FROM RF_FileReg ORDER BY FR_Name;"), "/src/a.c|a2\n/src/b.c|b1\n");
    EXPECT_EQ(shell(file, "SELECT SP_FileReg, SP_State, SP_Line, SP_Message FROM DT_Suppression ORDER BY SP_FileReg;"),
              std::to_string(kept) + "|0|9|8\n" + std::to_string(undone) + "|1|4|7\n");
}

TEST_F(Database, WithoutACommitTheRunsChangesAreLost)
{
    {
        BaselineDatabase database(log);
        ASSERT_TRUE(database.open(file, failure));
        qint64 number = 0;
        ASSERT_TRUE(database.insertFile("/src/a.c", "x", false, number));
        ASSERT_TRUE(database.insertRow(number, 0, 1, 1, 1));
    }
    EXPECT_EQ(shell(file, "SELECT count(*) FROM RF_FileReg; SELECT count(*) FROM DT_Suppression;"), "0\n0\n");
}

// The databases a run cannot work on: each gives a line naming the file and
// SQLite's reason.
TEST_F(Database, FilesThatCannotBeOpenedOrLockedFailWithTheirReason)
{
    struct Case {
        const char* name;
        std::string contents;  // empty: in a missing directory
        const char* reason;
        const char* lastLog;
    };
    const Case cases[] = {
        {"missing/dir/b.sup", "", "ERROR: Unable to open database '", "ERROR : Unable to open database"},
        {"text.sup", "this is not a database, only some text that fills more than a page header",
         "ERROR: Unable to start a transaction on database '", "WARNING : Unable to initialise a transaction"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(c.name);
        if (!c.contents.empty()) {
            std::ofstream(path.toStdString()) << c.contents;
        }
        out.str("");
        BaselineDatabase database(log);
        EXPECT_FALSE(database.open(path, failure));
        const std::string text = failure.toStdString();
        EXPECT_EQ(text.rfind(c.reason + path.toStdString() + "': ", 0), 0u) << text;
        EXPECT_GT(text.size(), std::string(c.reason).size() + path.size() + 3);
        EXPECT_EQ(messages(out.str()).back(), c.lastLog);
    }
    EXPECT_TRUE(QFile(dir.filePath("text.sup")).exists());
}

// A statement that loses the transaction (here the file may grow no
// further: SQLITE_FULL) is logged with the loss once; from then on every
// statement fails without running or logging, and the commit hands out the
// line for standard error and stores nothing.
TEST_F(Database, AfterALostTransactionEveryStatementFailsSilentlyAndTheCommitReportsIt)
{
    BaselineDatabase database(log);
    ASSERT_TRUE(database.open(file, failure));
    qint64 number = 0;
    ASSERT_TRUE(database.insertFile("/src/a.c", "a1", false, number));
    QSqlQuery limit(QSqlDatabase::database());
    ASSERT_TRUE(limit.exec("PRAGMA max_page_count = 1;"));  // answered with the current count
    limit.finish();
    const QString big(4000, QLatin1Char('x'));
    qint64 unused = 0;
    for (int i = 0; i < 100 && !database.broken(); ++i)
        database.insertFile(QString("/src/f%1.c").arg(i), big, false, unused);
    ASSERT_TRUE(database.broken());
    const std::vector<std::string> logged = messages(out.str());
    ASSERT_GE(logged.size(), 4u);
    EXPECT_EQ(logged[logged.size() - 4], "ERROR : unable to add file");
    EXPECT_EQ(logged.back(), "ERROR : the transaction is lost - nothing of this run will be stored");

    std::vector<StoredRow> rows;
    std::vector<StoredKey> keys;
    const StoredRow moved{number, 1, 2, 3, 4, 1};
    const std::vector<std::pair<const char*, std::function<bool()>>> statements = {
        {"insertFile", [&] { return database.insertFile("/src/b.c", "b1", false, unused); }},
        {"updateIdent", [&] { return database.updateIdent("a2", number, "/src/a.c"); }},
        {"selectActiveRows", [&] { return database.selectActiveRows(number, rows); }},
        {"selectRows", [&] { return database.selectRows(number, rows); }},
        {"deleteRows", [&] { return database.deleteRows(number, "/src/a.c"); }},
        {"insertRow", [&] { return database.insertRow(number, 0, 1, 1, 1); }},
        {"selectStoredKeys", [&] { return database.selectStoredKeys(number, keys); }},
        {"mergeRow", [&] { return database.mergeRow(number, 0, 1, 1, 1); }},
        {"insertMovedRow", [&] { return database.insertMovedRow(moved); }},
        {"beginFileChange", [&] { return database.beginFileChange(); }},
        {"endFileChange", [&] { return database.endFileChange(true); }},
    };
    const std::string before = out.str();
    for (const auto& [name, statement] : statements) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(statement());
        EXPECT_EQ(out.str(), before);
    }
    EXPECT_TRUE(rows.empty());
    EXPECT_TRUE(keys.empty());

    EXPECT_FALSE(database.commitAndClose(failure));
    const std::string line = failure.toStdString();
    const std::string expected = "ERROR: Database '" + file.toStdString() +
                                 "' failed during the run, nothing of the run was stored: ";
    EXPECT_EQ(line.rfind(expected, 0), 0u) << line;
    EXPECT_GT(line.size(), expected.size());
    EXPECT_EQ(shell(file, "SELECT count(*) FROM RF_FileReg;"), "0\n");
}

}  // namespace

namespace {

// A ".hoc" file that does not open for a shortage of descriptors is no file
// to pass over: the open raises, naming it. One that is no database still
// opens as nothing (false).
TEST_F(Database, AHocFileThatCannotBeOpenedForAShortageRaises)
{
    if (testsupport::sanitizersNeedDescriptors)
        GTEST_SKIP() << "the sanitizers need descriptors of their own";
    const QString hoc = dir.filePath("other.hoc");
    {
        BaselineDatabase database(log);
        ASSERT_TRUE(database.open(hoc, failure));
        ASSERT_TRUE(database.commitAndClose(failure));
    }
    BaselineDatabase database(log);
    ASSERT_TRUE(database.open(file, failure));
    ASSERT_TRUE(database.openHoc(hoc));
    database.closeHoc();
    const std::string text = testsupport::shortageText<U_ResourceShortage>(0, [&] { database.openHoc(hoc); });
    EXPECT_EQ(text, "Cannot open '" + hoc.toStdString() + "': Too many open files - nothing was stored.");
    EXPECT_FALSE(database.openHoc(dir.filePath("missing.hoc")));
    database.closeHoc();
}

}  // namespace

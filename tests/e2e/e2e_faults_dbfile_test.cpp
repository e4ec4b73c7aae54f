// Database files the run cannot use: each ends the run with the log lines,
// one line on standard error naming the file, status 18, and a file that is
// not a baseline is never written to.

#include "e2e_faults.h"

#include <QDir>

namespace e2e {
namespace {

class DatabaseFile : public Faults {
protected:
    void SetUp() override
    {
        Faults::SetUp();
        source = src + "/a.c";
        writeFile(source, lines(5));
        writeErr(errOf(source), {{source, 2, 1, 100}, {source, 4, 2, 200}});
    }

    std::vector<std::string> args() const { return {"-op", out, "-po", "baseline::log=-", source}; }

    // The run failed with one line on standard error that names the file.
    static void expectRefused(const RunResult& run, const std::string& file = "'baseline.sup'")
    {
        EXPECT_EQ(run.status, 18) << run.out << run.err;
        EXPECT_NE(run.err.find(file), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(run.err.back(), '\n');
    }

    std::string source;
};

TEST_F(DatabaseFile, ADirectoryIsRefused)
{
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(database)));
    const RunResult run = sedimark(args());
    expectRefused(run);
    EXPECT_TRUE(QFileInfo(QString::fromStdString(database)).isDir());
    EXPECT_EQ(countLogText(run.out, "Opening database :  baseline.sup"), 1);
}

// Files that are no baseline: left byte for byte as they were.
TEST_F(DatabaseFile, AFileThatIsNoBaselineIsNeverWritten)
{
    std::string random;
    std::uint32_t seed = 12345;
    for (int i = 0; i < 8192; ++i) {
        seed = seed * 1103515245u + 12345u;
        random += char(seed >> 23);
    }
    struct Case {
        const char* name;
        std::string make;  // SQL for the sqlite3 shell, or empty for `random`
    };
    const Case cases[] = {
        {"random bytes", ""},
        {"another schema", "CREATE TABLE t (x); INSERT INTO t VALUES (1);"},
        {"a view only", "CREATE VIEW v AS SELECT 1 AS one;"},
        {"a table of our name with other columns", "CREATE TABLE RF_FileReg (x); CREATE TABLE DT_Tag (y); "
                                                   "CREATE TABLE DT_Suppression (z);"},
        {"one of our tables", "CREATE TABLE RF_FileReg (FR_Primary INTEGER, FR_Name TEXT NULL, FR_Ident TEXT NULL, "
                              "FR_CMAF BOOLEAN NULL, PRIMARY KEY(FR_Primary));"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(QString::fromStdString(database));
        if (c.make.empty())
            writeFile(database, random);
        else
            sql(c.make);
        const std::string before = readFile(database);
        const RunResult run = sedimark(args());
        expectRefused(run);
        EXPECT_EQ(readFile(database), before);
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(database + "-journal")));
    }
}

// An empty file is an empty database: it is given the schema.
TEST_F(DatabaseFile, AnEmptyFileIsGivenTheSchema)
{
    writeFile(database, "");
    const RunResult run = sedimark(args());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(sql("SELECT count(*) FROM DT_Suppression;"), "2\n");
    EXPECT_EQ(countLogText(run.out, "creating database"), 1);
}

// Permissions do not bind root: these cases run the program as nobody
// (and are skipped when that is not possible).
TEST_F(DatabaseFile, AFileWithoutReadOrWritePermissionIsRefused)
{
    const std::vector<std::string> user = asNobody();
    if (user.empty())
        GTEST_SKIP() << notAsNobody;
    ASSERT_EQ(sedimark(args()).status, 0);
    const std::string before = dump();
    const std::string bytes = readFile(database);
    for (const QFile::Permissions permissions :
         {QFile::Permissions(QFile::WriteOwner | QFile::WriteOther), QFile::Permissions(QFile::ReadOwner | QFile::ReadOther),
          QFile::Permissions()}) {
        SCOPED_TRACE(int(permissions));
        ASSERT_TRUE(QFile::setPermissions(QString::fromStdString(database), permissions));
        writeErr(errOf(source), {{source, 3, 1, 300}});
        const RunResult run = sedimarkVia(user, args());
        expectRefused(run);
        ASSERT_TRUE(QFile::setPermissions(QString::fromStdString(database), QFile::ReadOwner | QFile::WriteOwner));
        EXPECT_EQ(readFile(database), bytes);
        EXPECT_EQ(dump(), before);
    }
}

TEST_F(DatabaseFile, ADirectoryWhereTheJournalCannotBeWrittenIsRefused)
{
    const std::vector<std::string> user = asNobody();
    if (user.empty())
        GTEST_SKIP() << notAsNobody;
    const std::string dir = root + "/locked";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dir)));
    database = dir + "/baseline.sup";
    ASSERT_EQ(sedimark({"-op", out, "-sf", database, source}).status, 0);
    QFile::setPermissions(QString::fromStdString(database), QFile::Permissions(0x6666));
    QFile::setPermissions(QString::fromStdString(dir), QFile::Permissions(0x5555));
    const std::string before = dump();
    const std::string bytes = readFile(database);

    writeErr(errOf(source), {{source, 3, 1, 300}});
    const RunResult run = sedimarkVia(user, {"-op", out, "-sf", database, "-po", "baseline::log=-", source});
    expectRefused(run, "'" + database + "'");
    QFile::setPermissions(QString::fromStdString(dir), QFile::Permissions(0x7777));
    EXPECT_EQ(readFile(database), bytes);
    EXPECT_EQ(dump(), before);
}

}  // namespace
}  // namespace e2e

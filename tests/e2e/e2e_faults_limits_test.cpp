// A run that meets another process's lock or a write limit: a clear message
// naming the file and the reason, a non-zero status, and the baseline (and a
// diagnostics file being written back) as before the run.

#include "e2e_faults.h"

#include <algorithm>
#include <map>
#include "err_scan.h"

#include <QDir>

#include <QElapsedTimer>

#include <regex>

namespace e2e {
namespace {

class Limits : public Faults {
protected:
    // A baseline of a few files; then a new analysis with more rows.
    void SetUp() override
    {
        Faults::SetUp();
        sources = makeSources(4, 30);
        ASSERT_EQ(sedimark(runArgs(sources)).status, 0);
        before = dump();
        beforeBytes = readFile(database);
        sources = makeSources(40, 200, "t");
    }

    // The sqlite3 shell on the baseline, holding what `statements` take
    // until release() (it prints "held" once they have run).
    void hold(const std::string& statements)
    {
        holder.reset(new QProcess);
        holder->setWorkingDirectory(QString::fromStdString(work));
        holder->start("sqlite3", {QString::fromStdString(database)});
        ASSERT_TRUE(holder->waitForStarted());
        holder->write((statements + "\n.print held\n").c_str());
        std::string said;
        while (said.find("held") == std::string::npos && holder->waitForReadyRead(10000))
            said += holder->readAllStandardOutput().toStdString();
        ASSERT_NE(said.find("held"), std::string::npos) << holder->readAllStandardError().toStdString();
    }

    void release()
    {
        holder->write("ROLLBACK;\n.quit\n");
        holder->closeWriteChannel();
        ASSERT_TRUE(holder->waitForFinished(10000));
    }

    void TearDown() override
    {
        if (holder && holder->state() != QProcess::NotRunning) {
            holder->kill();
            holder->waitForFinished(5000);
        }
        Faults::TearDown();
    }

    void expectUnchanged()
    {
        EXPECT_EQ(sql("PRAGMA integrity_check;"), "ok\n");
        EXPECT_EQ(dump(), before);
    }

    std::vector<std::string> sources;
    std::string before, beforeBytes;
    std::unique_ptr<QProcess> holder;
};

// The milliseconds of the day at which the log line `text` was written
// (its time stamp); -1 when the log has no such line.
qint64 loggedAt(const std::string& log, const std::string& text)
{
    const std::regex line(R"((?:^|[\r\n])(\d\d):(\d\d):(\d\d)\.(\d\d\d) \d\d/\d\d/\d\d\d\d\t : )" + text + "\n");
    std::smatch match;
    if (!std::regex_search(log, match, line))
        return -1;
    return ((std::stoll(match[1]) * 60 + std::stoll(match[2])) * 60 + std::stoll(match[3])) * 1000 +
           std::stoll(match[4]);
}

// A lock held elsewhere is waited for 5 seconds in all, however many steps
// of the opening meet it: a write lock stops only the start of the
// transaction, an exclusive one also the check of the tables and their
// creation. The wait is measured by the run's own log (from the check of
// the tables to the failed start), so a busy machine does not stretch it:
// one wait of 5 s, never the three in a row (15 s) each step once took.
TEST_F(Limits, ALockHeldElsewhereEndsTheRunAfterOneBoundedWait)
{
    for (const char* lock : {"BEGIN IMMEDIATE;", "BEGIN EXCLUSIVE;"}) {
        SCOPED_TRACE(lock);
        hold(lock);
        QElapsedTimer timer;
        timer.start();
        const RunResult run = sedimark(runArgs(sources, {"-po", "baseline::log=-"}));
        const qint64 elapsed = timer.elapsed();
        release();
        EXPECT_EQ(run.status, 18);
        EXPECT_EQ(run.err, "ERROR: Unable to start a transaction on database 'baseline.sup': database is locked\n");
        const qint64 checked = loggedAt(run.out, "Checking for database existance");
        const qint64 refused = loggedAt(run.out, "WARNING : Unable to initialise a transaction");
        ASSERT_GE(checked, 0) << run.out;
        ASSERT_GE(refused, 0) << run.out;
        const qint64 waited = (refused - checked + 86400000) % 86400000;
        EXPECT_GE(waited, 4500);  // it did wait for the lock
        EXPECT_LT(waited, 9000) << run.out;
        EXPECT_LT(elapsed, 60000);
        expectUnchanged();
        EXPECT_EQ(readFile(database), beforeBytes);
    }
}

TEST_F(Limits, AReadTransactionHeldOverTheCommitEndsTheRunWithNothingStored)
{
    hold("BEGIN; SELECT count(*) FROM DT_Suppression;");
    const RunResult run = sedimark(runArgs(sources));
    release();
    EXPECT_EQ(run.status, 18);
    EXPECT_NE(run.err.find("'baseline.sup'"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("database is locked"), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    expectUnchanged();
}

// A file-size limit the database reaches while the run writes it (SIGXFSZ
// ignored, so the write fails with EFBIG as on a full disk).
TEST_F(Limits, AWriteLimitOnTheDatabaseEndsTheRunWithTheBaselineAsBefore)
{
    const long kib = long(beforeBytes.size() / 1024) + 8;
    const RunResult run = sedimarkVia(fileSizeLimit(kib), runArgs(sources));
    EXPECT_EQ(run.status, 18) << run.out << run.err;
    EXPECT_NE(run.err.find("'baseline.sup'"), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    expectUnchanged();
    // Without the limit the same run goes through.
    const RunResult again = sedimark(runArgs(sources));
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_NE(dump(), before);
}

// The same limit set by a plain `ulimit -f`, SIGXFSZ left at its default
// (which ends a process): the program ignores the signal itself, so the
// write fails with EFBIG and the run ends as above instead of dying by the
// signal with nothing said.
TEST_F(Limits, APlainWriteLimitEndsTheRunWithAMessageNotBySignal)
{
    // The test hands the signal's default down (an ignored signal stays
    // ignored across exec).
    struct sigaction defaultAction = {}, previous = {};
    defaultAction.sa_handler = SIG_DFL;
    ASSERT_EQ(::sigaction(SIGXFSZ, &defaultAction, &previous), 0);
    const long kib = long(beforeBytes.size() / 1024) + 8;
    const std::vector<std::string> wrapper = fileSizeLimit(kib, false);

    // Under the same wrapper a plain writer does die by the signal
    // (status 128 + 25).
    std::vector<std::string> writer = wrapper;
    writer.insert(writer.end(), {"/bin/sh", "-c", "head -c " + std::to_string(2 * 1024 * kib) + " /dev/zero >'" +
                                                      root + "/big'; echo $?"});
    QStringList words;
    for (const std::string& word : writer) words << QString::fromStdString(word);
    int shellStatus = -1;
    EXPECT_EQ(capture("/usr/bin/env", words, &shellStatus), "153\n");
    EXPECT_EQ(shellStatus, 0);

    const RunResult run = sedimarkVia(wrapper, runArgs(sources));
    ASSERT_EQ(::sigaction(SIGXFSZ, &previous, nullptr), 0);
    EXPECT_EQ(run.status, 18) << run.out << run.err;
    EXPECT_NE(run.err.find("'baseline.sup'"), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    expectUnchanged();
}

// A run larger than SQLite's page cache writes to the file before the
// commit: the limit is met in the middle of the run, where SQLite may roll
// the transaction back by itself. The run must not go on storing statement
// by statement: it stops, stores nothing and ends with status 18.
TEST_F(Limits, AWriteLimitInTheMiddleOfTheRunStopsItWithNothingStored)
{
    sources = makeSources(500, 400, "u");
    const long kib = long(beforeBytes.size() / 1024) + 64;
    const RunResult run = sedimarkVia(fileSizeLimit(kib), runArgs(sources, {"-po", "baseline::log=-"}));
    EXPECT_EQ(run.status, 18) << run.err;
    EXPECT_EQ(countLogText(run.out, "ERROR : the transaction is lost - nothing of this run will be stored"), 1);
    // Stopped at once: most files were never read.
    EXPECT_LT(countLogText(run.out, "Reading in errfile"), 450);
    EXPECT_NE(run.err.find("'baseline.sup'"), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    expectUnchanged();
}

// The limit met while changed files are rebuilt, each under a savepoint of
// its own: the failure loses the transaction, not only the file's change,
// and the run still stops with nothing stored.
TEST_F(Limits, AWriteLimitWhileChangedFilesAreRebuiltStopsTheRunWithNothingStored)
{
    QFile::remove(QString::fromStdString(database));
    sources = makeSources(300, 300, "c");
    const std::vector<std::string> options = {"-sop", src, "-sdt", "true", "-po", "baseline::log=-"};
    ASSERT_EQ(sedimark(runArgs(sources, options)).status, 0);
    before = dump();
    beforeBytes = readFile(database);
    for (const std::string& source : sources) writeFile(source, readFile(source) + "appended\n");

    const long kib = long(beforeBytes.size() / 1024) + 16;
    const RunResult run = sedimarkVia(fileSizeLimit(kib), runArgs(sources, options));
    EXPECT_EQ(run.status, 18) << run.err;
    EXPECT_EQ(countLogText(run.out, "ERROR : the transaction is lost - nothing of this run will be stored"), 1);
    // The limit was met on the way through the changed files.
    EXPECT_GE(countLogText(run.out, "WARNING: Removing replacing existing file with new and removing applicable "
                                    "suppression records"),
              1);
    EXPECT_NE(run.err.find("'baseline.sup'"), std::string::npos) << run.err;
    expectUnchanged();
}

// The same in the merge of a large .hoc: once the transaction is lost no
// further row is offered to the baseline (each would fail on its own), and
// nothing is stored.
TEST_F(Limits, AWriteLimitInTheMiddleOfAMergeStopsItWithNothingStored)
{
    const std::string stored = sql("SELECT FR_Name FROM RF_FileReg ORDER BY FR_Primary LIMIT 1;");
    int status = 0;
    capture("sqlite3", {QString::fromStdString(out + "/big.hoc"),
                        QString::fromStdString(
                            "CREATE TABLE RF_FileReg (FR_Primary, FR_Name, FR_Ident, FR_CMAF);"
                            "CREATE TABLE DT_Suppression (SP_FileReg, SP_State, SP_Line, SP_Column, SP_Message, "
                            "SP_Tag);"
                            "INSERT INTO RF_FileReg VALUES(1, '" + stored.substr(0, stored.size() - 1) + "', 'x', 0);"
                            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) "
                            "INSERT INTO DT_Suppression SELECT 1, i % 2, i, 3, 7, 1 FROM n;")},
            &status);
    ASSERT_EQ(status, 0);
    const long kib = long(beforeBytes.size() / 1024) + 64;
    const RunResult run = sedimarkVia(
        fileSizeLimit(kib), runArgs({sources[0]}, {"-po", "baseline::GenFromHoc", "-po", "baseline::log=-"}));
    EXPECT_EQ(run.status, 18) << run.err;
    EXPECT_EQ(countLogText(run.out, "ERROR : the transaction is lost - nothing of this run will be stored"), 1);
    EXPECT_LE(countLogText(run.out, "ERROR: unable to add suppression from hoc"), 1) << run.out.substr(0, 4000);
    EXPECT_NE(run.err.find("'baseline.sup'"), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    expectUnchanged();
}

// The limit met while the write-back puts a diagnostics file's new copy in
// place, after the commit: that file keeps its bytes and is named with the
// reason on standard error, status 18; the baseline holds the run, and the
// other files have their blocks.
TEST_F(Limits, AWriteLimitDuringTheWriteBackLeavesThatDiagnosticsFileAsItWas)
{
    const std::string big = src + "/big.c";
    writeFile(big, lines(10));
    std::vector<Diag> diags;
    for (int i = 0; i < 3000; ++i) diags.push_back({big, std::uint32_t(1 + i % 10), std::uint32_t(i), 7});
    writeErr(errOf(big), diags);
    const std::string errBefore = readFile(errOf(big));
    ASSERT_LT(beforeBytes.size(), errBefore.size());
    // Room for the staged blocks (a kind-2 record is larger than its
    // diagnostic: about 1.3 times the file), not for the file's old bytes
    // and its block together.
    const long kib = long(errBefore.size() * 2 / 1024);
    std::vector<std::string> all = {sources[0], big, sources[1]};
    const std::string firstErr = readFile(errOf(sources[0]));

    const RunResult run = sedimarkVia(fileSizeLimit(kib), runArgs(all, {"-updateerr"}));
    EXPECT_EQ(run.status, 18) << run.out << run.err;
    EXPECT_EQ(run.err, "Cannot write error file '" + errOf(big) +
                           "': File too large - the file was left as it was.\n");
    EXPECT_EQ(readFile(errOf(big)), errBefore);
    EXPECT_GT(readFile(errOf(sources[0])).size(), firstErr.size());
    EXPECT_EQ(scanErrFile(readFile(errOf(sources[1]))).blocks, 2);
    EXPECT_EQ(QDir(QString::fromStdString(out)).entryList({".sm-*", "*.sedimark-*"}, QDir::Files | QDir::Hidden),
              QStringList());
    // The baseline holds the run.
    EXPECT_EQ(sql("PRAGMA integrity_check;"), "ok\n");
    EXPECT_EQ(sql("SELECT count(*) FROM RF_FileReg WHERE FR_Name = '" + big + "';"), "1\n");
}

// The staged blocks of all the files outgrow the file-size limit, while
// each diagnostics file with its block would fit: the run ends before its
// commit, storing nothing and changing no diagnostics file. The blocks are
// written out in chunks, so the limit is met either in the middle of the
// imports or only by the last write before the commit.
// Each file repeats one diagnostic: many records, one row, so the baseline
// and its journal stay far below the limit.
TEST_F(Limits, AWriteLimitOnTheStagedBlocksEndsTheRunWithNothingChanged)
{
    // 60 files of 700 records pass the limit in the middle of the imports;
    // 6 files of 200 hold less than one chunk, written out just before the
    // commit.
    for (const int files : {60, 6}) {
        SCOPED_TRACE(std::to_string(files) + " files");
        std::vector<std::string> staged;
        std::map<std::string, std::string> errBefore;
        for (int i = 0; i < files; ++i) {
            const std::string source = src + "/st" + std::to_string(files) + "_" + std::to_string(i) + ".c";
            writeFile(source, lines(3));
            writeErr(errOf(source), std::vector<Diag>(files > 10 ? 700 : 200, {source, 2, 3, 104}));
            errBefore[source] = readFile(errOf(source));
            staged.push_back(source);
        }
        const long kib = long(beforeBytes.size() / 1024) + (files > 10 ? 24 : 8);
        const RunResult run = sedimarkVia(fileSizeLimit(kib), runArgs(staged, {"-updateerr"}));
        EXPECT_EQ(run.status, 18) << run.out << run.err;
        // One line naming where the blocks were staged and why.
        EXPECT_EQ(run.err.rfind("Cannot write the staged suppressions in '", 0), 0u) << run.err;
        EXPECT_NE(run.err.find("': File too large - nothing was stored and no error file was changed.\n"),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(dump(), before);
        for (const std::string& source : staged)
            EXPECT_EQ(readFile(errOf(source)), errBefore[source]) << source;
    }
}

// A large ".hoc" merge under a file-size limit: SQLite loses the
// transaction in the middle of the merge's inserts. The merge stops there
// instead of going on statement by statement, and nothing is stored.
TEST_F(Limits, AWriteLimitDuringALargeMergeStopsItWithNothingStored)
{
    const std::vector<std::string> others = makeSources(1500, 200, "m");
    ASSERT_EQ(sedimark(runArgs(others, {"-sf", out + "/others.hoc"})).status, 0);
    const long kib = long(beforeBytes.size() / 1024) + 64;
    const RunResult run = sedimarkVia(
        fileSizeLimit(kib), {"-po", "baseline::GenFromHoc", "-po", "baseline::log=-", "-op", out, sources[0]});
    EXPECT_EQ(run.status, 18) << run.err;
    EXPECT_EQ(countLogText(run.out, "ERROR : the transaction is lost - nothing of this run will be stored"), 1)
        << run.out.substr(0, 3000);
    // Stopped at once: at most the failing statement is logged.
    EXPECT_LE(countLogText(run.out, "ERROR: unable to add suppression from hoc"), 1);
    EXPECT_NE(run.err.find("'baseline.sup'"), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    expectUnchanged();
}

}  // namespace
}  // namespace e2e

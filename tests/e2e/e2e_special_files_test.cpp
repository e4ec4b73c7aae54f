// Files that are not regular files (a FIFO, a link to /dev/zero, a
// directory, a socket) where the run expects one are refused at once with
// the line a file that cannot be read gets, and no run waits on them; and
// the signals a process meets besides SIGTERM and SIGINT: SIGPIPE (output
// to a pager that quit) is ignored, the others end the run with status 19.

#include "e2e_faults.h"
#include "err_scan.h"

#include <QDir>
#include <QElapsedTimer>

#include <functional>

namespace e2e {
namespace {

// Each test turns one input the run expects to be a regular file into a special file of every kind
// in turn, and checks that the run ends within the bound with good.c's row stored.
class SpecialFiles : public Faults {
protected:
    void SetUp() override
    {
        Faults::SetUp();
        good = src + "/good.c";
        writeFile(good, lines(10));
        writeErr(errOf(good), {{good, 3, 1, 77}});
    }

    // Makes `path` a special file of `kind`; false when this machine cannot
    // (the case is then passed over).
    bool makeSpecial(const std::string& kind, const std::string& path)
    {
        // Clears whatever the previous kind left at `path`: remove takes a file, link, FIFO or
        // socket, and removeRecursively takes a directory. mkfifo, link and bind would fail on a
        // name that already exists.
        QFile::remove(QString::fromStdString(path));
        QDir(QString::fromStdString(path)).removeRecursively();
        int status = 0;
        // The kinds map as follows: "fifo" comes from mkfifo, "zero" from a symbolic link to
        // /dev/zero, "directory" from mkpath, and any other kind from a Unix socket bound by
        // python3.
        if (kind == "fifo")
            capture("mkfifo", {QString::fromStdString(path)}, &status);
        else if (kind == "zero")
            status = QFile::link("/dev/zero", QString::fromStdString(path)) ? 0 : 1;
        else if (kind == "directory")
            status = QDir().mkpath(QString::fromStdString(path)) ? 0 : 1;
        else
            capture("python3",
                    {"-c", "import socket,sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])",
                     QString::fromStdString(path)},
                    &status);
        // A nonzero status passes the kind over rather than failing the test; a machine without
        // python3, for example, yields no socket.
        return status == 0;
    }

    // A run bounded in time: a hang fails the test instead of the suite.
    RunResult bounded(const std::vector<std::string>& args) { return sedimarkVia({}, args, 30000); }

    std::string good;
    // The baseline test iterates its own three kinds instead of this list.
    const std::vector<std::string> kinds = {"fifo", "zero", "directory", "socket"};
};

TEST_F(SpecialFiles, ADiagnosticsFileThatIsNoRegularFileIsNotRead)
{
    const std::string bad = src + "/bad.c";
    writeFile(bad, lines(3));
    for (const std::string& kind : kinds)
        for (const bool updateErr : {false, true}) {
            SCOPED_TRACE(kind + (updateErr ? " with -updateerr" : ""));
            if (!makeSpecial(kind, errOf(bad)))
                continue;
            QFile::remove(QString::fromStdString(database));
            // The log goes to standard output, so countLogText can find its lines in run.out.
            std::vector<std::string> options = {"-po", "baseline::log=-"};
            if (updateErr)
                options.push_back("-updateerr");
            // Both files are passed, so a run that skipped the whole batch would still fail the
            // check on good.c.
            const RunResult run = bounded(runArgs({bad, good}, options));
            ASSERT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(countLogText(run.out, "ERROR : Unable to read in error file"), 1);
            // bad.c is never registered, since its diagnostics were never read.
            EXPECT_EQ(sql("SELECT FR_Name FROM RF_FileReg;"), good + "\n");
            if (updateErr) {
                EXPECT_EQ(countLogText(run.out, "WARNING: Error file could not be read, not updated :  " + errOf(bad) +
                                                    ": not a regular file"),
                          1)
                    << run.out;
            }
            // Even with -updateerr, the special file is not replaced by a regular one.
            EXPECT_FALSE(QFileInfo(QString::fromStdString(errOf(bad))).isFile());
        }
}

TEST_F(SpecialFiles, AReportedFileThatIsNoRegularFileIsNotIdentified)
{
    const std::string header = src + "/special.h";
    writeErr(errOf(good), {{good, 3, 1, 77}, {header, 1, 1, 78}});
    for (const std::string& kind : kinds) {
        SCOPED_TRACE(kind);
        if (!makeSpecial(kind, header))
            continue;
        QFile::remove(QString::fromStdString(database));
        const RunResult run = bounded(runArgs({good}, {"-po", "baseline::log=-"}));
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(countLogText(run.out, "Error : unable to generate hash for " + header), 1) << run.out;
        // The header is registered with an empty identifier, while good.c keeps its md5
        // identifier.
        EXPECT_EQ(sql("SELECT FR_Name, FR_Ident FROM RF_FileReg WHERE FR_Name = '" + header + "';"), header + "|\n");
        EXPECT_EQ(sql("SELECT FR_Ident FROM RF_FileReg WHERE FR_Name = '" + good + "';"), md5sum(good) + "\n");
    }
}

TEST_F(SpecialFiles, AConfigurationFileThatIsNoRegularFileIsNotRead)
{
    for (const std::string& kind : kinds) {
        SCOPED_TRACE(kind);
        if (!makeSpecial(kind, bin + "/kvcpp.cfg"))
            continue;
        QFile::remove(QString::fromStdString(database));
        const RunResult run = bounded(runArgs({good}, {"-debug", "noVirtualMemoryLimit"}));
        ASSERT_EQ(run.status, 0) << run.err;
        // The unreadable configuration file is reported on standard error, yet the status stays 0
        // and the row is still stored.
        EXPECT_EQ(run.err, "\nERROR: Unable to open configuration file " + bin + "/kvcpp.cfg\n\n");
        EXPECT_EQ(sql("SELECT count(*) FROM DT_Suppression;"), "1\n");
    }
}

TEST_F(SpecialFiles, AListFileThatIsNoRegularFileIsNotRead)
{
    const std::string list = root + "/files.lst";
    for (const std::string& kind : kinds) {
        SCOPED_TRACE(kind);
        if (!makeSpecial(kind, list))
            continue;
        QFile::remove(QString::fromStdString(database));
        const RunResult run = bounded(runArgs({good}, {"-list", list}));
        // This is EXPECT, not ASSERT, so the row count is checked even when the status differs.
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(sql("SELECT count(*) FROM DT_Suppression;"), "1\n");
    }
}

TEST_F(SpecialFiles, AHocFileThatIsNoRegularFileIsPassedOver)
{
    // A run with -sf writes good.hoc into out, so a regular .hoc file stands beside the special
    // one made below.
    ASSERT_EQ(sedimark(runArgs({good}, {"-sf", out + "/good.hoc"})).status, 0);
    for (const std::string& kind : kinds) {
        SCOPED_TRACE(kind);
        if (!makeSpecial(kind, out + "/special.hoc"))
            continue;
        QFile::remove(QString::fromStdString(database));
        const RunResult run = bounded(runArgs({good}, {"-po", "baseline::GenFromHoc"}));
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(sql("SELECT count(*) FROM DT_Suppression;"), "1\n");
    }
}

TEST_F(SpecialFiles, ABaselineThatIsNoRegularFileIsRefusedWithStatus18)
{
    for (const std::string& kind : {std::string("fifo"), std::string("zero"), std::string("socket")}) {
        SCOPED_TRACE(kind);
        if (!makeSpecial(kind, database))
            continue;
        // `database` is the default baseline, which the error message names as 'baseline.sup'.
        const RunResult run = bounded(runArgs({good}));
        EXPECT_EQ(run.status, 18);
        EXPECT_EQ(run.err, "ERROR: Unable to open database 'baseline.sup': not a regular file\n");
    }
}

// Output to a pager that quits early: the run completes and commits.
TEST_F(SpecialFiles, OutputToAClosedPipeIsDroppedAndTheRunCommits)
{
    const std::vector<std::string> sources = makeSources(300, 100);
    // The same sources are run without a pipe into a database of their own; at 418 that dump is
    // the reference for the piped run.
    const RunResult complete = sedimark(runArgs(sources, {"-sf", root + "/complete.sup"}));
    ASSERT_EQ(complete.status, 0);
    const std::string script = root + "/pipe.sh";
    // The program's own status, not head's.
    writeFile(script, "\"$@\" | head -c1 >/dev/null\nexit ${PIPESTATUS[0]}\n");
    // bash runs the script with /usr/bin/env and the program's arguments. head exits after one
    // byte, so each later write to standard output meets a closed pipe.
    const RunResult run = sedimarkVia({"/bin/bash", script, "/usr/bin/env"},
                                      runArgs(sources, {"-po", "baseline::log=-", "-updateerr"}), 60000);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // An equal dump means the run committed everything, although its output had nowhere to go.
    EXPECT_EQ(dump(), sql(".dump", root + "/complete.sup"));
    // The last source's diagnostics file, rewritten under -updateerr after the pipe closed, is
    // still read back as two blocks.
    EXPECT_EQ(scanErrFile(readFile(errOf(sources.back()))).blocks, 2);
}

// Every other signal that ends a process by default ends the run as SIGTERM
// does: its name, status 19, nothing stored, no diagnostics file changed.
TEST_F(SpecialFiles, SignalsThatEndAProcessEndTheRunWithStatus19)
{
    const std::vector<std::string> sources = makeSources(400, 100);
    // The stored state holds good.c only; each signalled run must leave it unchanged.
    ASSERT_EQ(sedimark(runArgs({good})).status, 0);
    const std::string before = dump();
    const std::string errBefore = readFile(errOf(sources.back()));
    const std::string log = root + "/run.log";
    // SIGTERM is included so the others are checked against it. SIGRTMIN+3 is computed at run
    // time, so its name is given as a string.
    const std::pair<int, const char*> cases[] = {
        {SIGHUP, "SIGHUP"},   {SIGQUIT, "SIGQUIT"},   {SIGUSR1, "SIGUSR1"},
        {SIGALRM, "SIGALRM"}, {SIGRTMIN + 3, "SIGRTMIN+3"}, {SIGTERM, "SIGTERM"},
    };
    for (const auto& [signal, name] : cases) {
        SCOPED_TRACE(name);
        QFile::remove(QString::fromStdString(log));
        QProcess process;
        process.setWorkingDirectory(QString::fromStdString(work));
        process.setStandardOutputFile(QProcess::nullDevice());
        // The log goes to a file, so the test can tell from it when the run has reached the
        // diagnostics files.
        process.start("/usr/bin/env", command(runArgs(sources, {"-updateerr", "-po", "baseline::log=" + log})));
        ASSERT_TRUE(process.waitForStarted());
        // Once the run is among its files.
        while (readFile(log).find("Reading in errfile") == std::string::npos && !process.waitForFinished(1)) {
        }
        ASSERT_EQ(process.state(), QProcess::Running) << "the run ended before the signal";
        ::kill(static_cast<pid_t>(process.processId()), signal);
        ASSERT_TRUE(process.waitForFinished(60000));
        // NormalExit with code 19 means the program caught the signal and exited itself, rather
        // than being killed by it.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 19);
        EXPECT_EQ(process.readAllStandardError().toStdString(),
                  std::string("Caught signal: (") + name + ")\nPlease contact Ondrel.\n");
        // Even with -updateerr set, nothing is stored and the diagnostics files are unchanged.
        EXPECT_EQ(dump(), before);
        EXPECT_EQ(readFile(errOf(sources.back())), errBefore);
    }
}

}  // namespace
}  // namespace e2e

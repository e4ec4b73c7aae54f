// The write-back under signals, kills, locks and a concurrent run: the
// baseline and the diagnostics files change together or not at all, and a
// diagnostics file is at every moment as it was or has its one whole new
// block.

#include "e2e_writeback_probe.h"
#include "platform/FileCopy.h"
#include "../platform/descriptor_limit.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include <functional>
#include <map>
#include <random>

namespace e2e {
namespace {

class WriteBackFaults : public Faults {
protected:
    void SetUp() override
    {
        Faults::SetUp();
        // A baseline of a few files, and a new analysis big enough that its
        // write-back takes a while.
        ASSERT_EQ(sedimark(runArgs(makeSources(3, 20, "old"))).status, 0);
        before = dump();
        beforeBytes = readFile(database);
    }

    // The sources and their diagnostics files, as they were before the run.
    void makeAnalysis(int files, int perFile)
    {
        sources = makeSources(files, perFile, "w");
        errBefore.clear();
        for (const std::string& source : sources) errBefore[source] = readFile(errOf(source));
    }

    // Puts the baseline and the diagnostics files back as they were (and
    // removes a copy a SIGKILL may have caught between its naming and its
    // rename).
    void restore()
    {
        for (const QString& copy : copiesLeft())
            QFile::remove(QString::fromStdString(out) + "/" + copy);
        QFile::remove(QString::fromStdString(database + "-journal"));
        writeFile(database, beforeBytes);
        for (const auto& [source, bytes] : errBefore) writeFile(errOf(source), bytes);
    }

    // The complete run with -updateerr: the baseline and the files it gives.
    void completeRun()
    {
        restore();
        const RunResult run = sedimark(runArgs(sources, {"-updateerr"}));
        ASSERT_EQ(run.status, 0) << run.err;
        complete = dump();
        errComplete.clear();
        for (const std::string& source : sources) errComplete[source] = readFile(errOf(source));
        restore();
    }

    // How many diagnostics files have their new block; fails the test for a
    // file that is neither as before nor whole.
    int filesWrittenBack()
    {
        int whole = 0;
        for (const std::string& source : sources) {
            const std::string now = readFile(errOf(source));
            if (now == errComplete[source])
                ++whole;
            else
                EXPECT_EQ(now, errBefore[source]) << errOf(source) << ": neither as before nor whole";
        }
        return whole;
    }

    // The temporary copies of diagnostics files in the output directory.
    QStringList copiesLeft() const
    {
        return QDir(QString::fromStdString(out))
            .entryList({".sm-*", "*.sedimark-*"}, QDir::Files | QDir::Hidden | QDir::System);
    }

    // No temporary copy of a diagnostics file is left next to it.
    void expectNoCopiesLeft() { EXPECT_EQ(copiesLeft(), QStringList()); }

    // Two -updateerr runs, each with its own baseline, over `firstSources`
    // and `secondSources`, started together (through `prefix`); both must end
    // with status 0. Their baselines are removed afterwards.
    void writeBackTwiceAtOnce(const std::vector<std::string>& firstSources,
                              const std::vector<std::string>& secondSources,
                              const std::vector<std::string>& prefix = {})
    {
        QProcess first, second;
        for (QProcess* process : {&first, &second}) {
            process->setWorkingDirectory(QString::fromStdString(work));
            process->setStandardOutputFile(QProcess::nullDevice());
        }
        first.start("/usr/bin/env", command(runArgs(firstSources, {"-updateerr", "-sf", root + "/one.sup"}), prefix));
        second.start("/usr/bin/env", command(runArgs(secondSources, {"-updateerr", "-sf", root + "/two.sup"}), prefix));
        for (QProcess* process : {&first, &second}) {
            ASSERT_TRUE(process->waitForFinished(120000));
            EXPECT_EQ(process->exitCode(), 0) << process->readAllStandardError().toStdString();
        }
        QFile::remove(QString::fromStdString(root + "/one.sup"));
        QFile::remove(QString::fromStdString(root + "/two.sup"));
    }

    // Every file of `sources` starts as before and has two blocks more (the
    // two runs' own).
    void expectBothBlocks()
    {
        for (const std::string& source : sources) {
            const std::string bytes = readFile(errOf(source));
            ASSERT_EQ(bytes.substr(0, errBefore[source].size()), errBefore[source]) << source;
            EXPECT_EQ(scanErrFile(bytes).blocks, 3) << source;
        }
    }

    std::vector<std::string> sources;
    std::map<std::string, std::string> errBefore, errComplete;
    std::string before, beforeBytes, complete;
};

// SIGTERM, SIGINT and SIGKILL at seeded moments placed by the run's own
// progress: after the n-th file was read, once the commit was logged, once
// n diagnostics files were written back, or after the run. Every file is
// before or whole, a whole block only with the run committed; a signal other
// than SIGKILL either ends the run before its commit (status 19, nothing
// changed) or finds it committing (status 0, everything applied). A plain
// import afterwards reads every file.
TEST_F(WriteBackFaults, SignalsAndKillsAtAnyMomentLeaveEachFileBeforeOrWhole)
{
    makeAnalysis(120, 1500);
    completeRun();
    const std::string log = root + "/run.log";
    std::vector<std::string> args = runArgs(sources, {"-updateerr", "-po", "baseline::log=" + log});
    const QStringList words = command(args);

    std::mt19937 random(20261212);
    const int toSend[] = {SIGKILL, SIGTERM, SIGINT, SIGHUP, SIGRTMAX};
    int sawBefore = 0, sawSome = 0, sawAll = 0;
    // Each signal in each of the three phases of the run, then one run left
    // to end by itself (a signal after the end finds nothing to stop).
    for (int i = 0; i < 16; ++i) {
        restore();
        const int signal = toSend[i % 5];
        const int phase = i < 15 ? i / 5 : 3;
        const int n = std::uniform_int_distribution<int>(1, int(sources.size()))(random);
        std::function<bool(const std::string&)> moment;
        std::string what;
        if (phase == 0) {
            what = "after file " + std::to_string(n) + " was read";
            moment = [n](const std::string& text) {
                int count = 0;
                for (std::size_t at = text.find("Reading in errfile"); at != std::string::npos;
                     at = text.find("Reading in errfile", at + 1))
                    ++count;
                return count >= n;
            };
        } else if (phase == 1) {
            what = "once the commit was logged";
            moment = [](const std::string& text) { return text.find("Closing database") != std::string::npos; };
        } else if (phase == 2) {
            what = "once " + std::to_string(n) + " files were written back";
            moment = [this, n](const std::string&) {
                int whole = 0;
                for (const std::string& source : sources)
                    whole += QFileInfo(QString::fromStdString(errOf(source))).size() !=
                             qint64(errBefore[source].size());
                return whole >= n;
            };
        } else {
            what = "after the run";
            moment = [](const std::string&) { return false; };
        }
        SCOPED_TRACE("signal " + std::to_string(signal) + " " + what);
        bool sent = false;
        const RunResult run = signalAt(words, work, log, moment, signal, sent);

        EXPECT_EQ(sql("PRAGMA integrity_check;"), "ok\n");
        const std::string now = dump();
        const int whole = filesWrittenBack();
        EXPECT_TRUE(now == before || now == complete);
        if (whole > 0) {
            EXPECT_EQ(now, complete) << "a block without the run's commit";
        }
        if (signal != SIGKILL) {
            EXPECT_TRUE(run.status == 19 || run.status == 0) << run.status << run.err;
            if (run.status == 19) {
                EXPECT_EQ(now, before);
                EXPECT_EQ(whole, 0);
            } else {
                EXPECT_EQ(now, complete);
                EXPECT_EQ(whole, int(sources.size()));
            }
        }
        // Only a SIGKILL can come between a copy's naming and its rename;
        // the next write-back of that file removes what it left.
        if (signal != SIGKILL)
            expectNoCopiesLeft();
        const QStringList left = copiesLeft();
        sawBefore += whole == 0;
        sawSome += whole > 0 && whole < int(sources.size());
        sawAll += whole == int(sources.size());

        // Every file still reads: a plain import stores every row. (Files
        // all as before were read by the complete run already.)
        if (whole == 0)
            continue;
        const RunResult plain = sedimark(runArgs(sources, {"-po", "baseline::log=-"}));
        ASSERT_EQ(plain.status, 0) << plain.err;
        EXPECT_EQ(countLogText(plain.out, "ERROR : Unable to read in error file"), 0);
        EXPECT_EQ(dump(), complete);
        if (!left.isEmpty()) {
            const RunResult again = sedimark(runArgs(sources, {"-updateerr"}));
            ASSERT_EQ(again.status, 0) << again.err;
            expectNoCopiesLeft();
        }
    }
    expectNoCopiesLeft();
    EXPECT_GT(sawBefore, 0);
    EXPECT_GT(sawAll, 0);
    (void)sawSome;  // met only when a SIGKILL falls inside the write-back
}

// Two runs over one diagnostics file, each with its own baseline, started
// together: the file ends readable with both blocks whole, in either order.
TEST_F(WriteBackFaults, TwoConcurrentWriteBacksIntoOneFileKeepBothBlocks)
{
    makeAnalysis(1, 20000);
    const std::string err = errOf(sources[0]);
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE("round " + std::to_string(i));
        restore();
        writeBackTwiceAtOnce(sources, sources);
        if (HasFatalFailure())
            return;

        const std::string bytes = readFile(err);
        ASSERT_EQ(bytes.substr(0, errBefore[sources[0]].size()), errBefore[sources[0]]);
        const ScannedFile scanned = scanErrFile(bytes);
        EXPECT_EQ(scanned.blocks, 3);
        int records = 0;
        for (const ScannedRecord& record : scanned.records) records += record.tag == 4;
        EXPECT_EQ(records, 2 * 20000);
    }
    expectNoCopiesLeft();
}

// Two runs writing back into the same many files at once, given in opposite
// orders: the apply of each works on several files at a time, holding some
// locks while it tries others, and still neither run waits on the other for
// ever; every file ends with both blocks.
TEST_F(WriteBackFaults, TwoConcurrentWriteBacksOverManyFilesKeepEveryBlock)
{
    makeAnalysis(150, 40);
    std::vector<std::string> reversed(sources.rbegin(), sources.rend());
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE("round " + std::to_string(i));
        restore();
        writeBackTwiceAtOnce(sources, reversed);
        if (HasFatalFailure())
            return;
        expectBothBlocks();
    }
    expectNoCopiesLeft();
}

// The same through symbolic links (absolute, relative, a chain of two) to
// files in other directories: a run that waited for a lock while the other
// renamed a new copy over the file locks that copy, whatever the link, and
// every file ends with both blocks.
TEST_F(WriteBackFaults, TwoConcurrentWriteBacksThroughLinksKeepEveryBlock)
{
    makeAnalysis(50, 40);
    const std::string real = root + "/real", hop = root + "/hop";
    for (const std::string& directory : {real, hop}) ASSERT_TRUE(QDir().mkpath(QString::fromStdString(directory)));
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const std::string err = errOf(sources[i]), base = err.substr(out.size() + 1);
        ASSERT_EQ(::rename(err.c_str(), (real + "/" + base).c_str()), 0);
        const std::string linkTo[] = {real + "/" + base, "../real/" + base, "../hop/" + base};
        ASSERT_EQ(::symlink(linkTo[i % 3].c_str(), err.c_str()), 0);
        if (i % 3 == 2) {
            ASSERT_EQ(::symlink((real + "/" + base).c_str(), (hop + "/" + base).c_str()), 0);
        }
    }
    std::vector<std::string> reversed(sources.rbegin(), sources.rend());
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE("round " + std::to_string(i));
        restore();
        writeBackTwiceAtOnce(sources, i % 2 ? reversed : sources);
        if (HasFatalFailure())
            return;
        expectBothBlocks();
        for (const std::string& source : sources)
            EXPECT_TRUE(QFileInfo(QString::fromStdString(errOf(source))).isSymLink()) << source;
    }
    expectNoCopiesLeft();
}

// Made so without a race: another writer holds the lock of the file a link
// names while the run waits for it, renames a new copy (the file with a
// block of its own) over it and unlocks. The run locks that copy and adds
// its block after the other's.
TEST_F(WriteBackFaults, ARunWaitingBehindALinkLocksTheCopyPutInPlaceMeanwhile)
{
    makeAnalysis(1, 10);
    const std::string err = errOf(sources[0]), target = root + "/real.err", log = root + "/run.log";
    ASSERT_EQ(::rename(err.c_str(), target.c_str()), 0);
    ASSERT_EQ(::symlink(target.c_str(), err.c_str()), 0);
    const int holder = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    struct stat held = {};
    ASSERT_EQ(::fstat(holder, &held), 0);

    // The moment: the run has the file open for writing (its lock's
    // descriptor), so it is waiting for the lock.
    const auto waitsForTheLock = [&held](pid_t pid) {
        const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
        for (const QString& fd : QDir(QString::fromStdString(fds)).entryList(QDir::Files | QDir::System)) {
            struct stat open = {};
            if (::stat((fds + "/" + fd.toStdString()).c_str(), &open) != 0 || open.st_ino != held.st_ino ||
                open.st_dev != held.st_dev)
                continue;
            const std::string info = readFile("/proc/" + std::to_string(pid) + "/fdinfo/" + fd.toStdString());
            const std::size_t flags = info.find("flags:");
            if (flags != std::string::npos && (std::stoul(info.substr(flags + 6), nullptr, 8) & O_ACCMODE) == O_RDWR)
                return true;
        }
        return false;
    };
    QProcess run;
    run.setWorkingDirectory(QString::fromStdString(work));
    run.setStandardOutputFile(QProcess::nullDevice());
    run.start("/usr/bin/env", command(runArgs(sources, {"-updateerr"})));
    ASSERT_TRUE(run.waitForStarted());
    QElapsedTimer bound;
    bound.start();
    while (!waitsForTheLock(pid_t(run.processId())) && run.state() == QProcess::Running && bound.elapsed() < 60000)
        QThread::msleep(1);
    ASSERT_EQ(run.state(), QProcess::Running) << run.readAllStandardError().toStdString();
    const std::string emptyBlock("\x01\0\0\0\0", 5);
    writeFile(root + "/new.err", errBefore[sources[0]] + emptyBlock);
    ASSERT_EQ(::rename((root + "/new.err").c_str(), target.c_str()), 0);
    ::close(holder);
    ASSERT_TRUE(run.waitForFinished(60000));
    EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();

    const std::string bytes = readFile(target);
    EXPECT_EQ(bytes.substr(0, errBefore[sources[0]].size() + 5), errBefore[sources[0]] + emptyBlock);
    EXPECT_EQ(scanErrFile(bytes).blocks, 3);
    EXPECT_TRUE(QFileInfo(QString::fromStdString(err)).isSymLink());
    expectNoCopiesLeft();
}

// The commit refused (another process reads the baseline over it): status
// 18, and every diagnostics file byte for byte as before.
TEST_F(WriteBackFaults, ACommitRefusedUnderAReadLockWritesNoFileBack)
{
    makeAnalysis(5, 50);
    QProcess holder;
    holder.setWorkingDirectory(QString::fromStdString(work));
    holder.start("sqlite3", {QString::fromStdString(database)});
    ASSERT_TRUE(holder.waitForStarted());
    holder.write("BEGIN; SELECT count(*) FROM DT_Suppression;\n.print held\n");
    std::string said;
    while (said.find("held") == std::string::npos && holder.waitForReadyRead(10000))
        said += holder.readAllStandardOutput().toStdString();
    ASSERT_NE(said.find("held"), std::string::npos);

    const RunResult run = sedimark(runArgs(sources, {"-updateerr"}));
    holder.write("ROLLBACK;\n.quit\n");
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(10000));

    EXPECT_EQ(run.status, 18);
    EXPECT_NE(run.err.find("database is locked"), std::string::npos) << run.err;
    for (const std::string& source : sources) EXPECT_EQ(readFile(errOf(source)), errBefore[source]) << source;
    EXPECT_EQ(dump(), before);
    expectNoCopiesLeft();
}

// A file whose new copy cannot be put in place (its directory may not be
// written): named with the reason, status 18; the baseline holds the run
// and the files that could be written have their blocks.
TEST_F(WriteBackFaults, AFileThatCannotBeWrittenIsNamedAndTheRunEndsWith18)
{
    const std::vector<std::string> wrapper = asNobody();
    if (wrapper.empty())
        GTEST_SKIP() << notAsNobody;
    makeAnalysis(2, 10);
    // The other files are the test's; the user the run is may write them.
    for (const std::string& source : sources)
        QFile::setPermissions(QString::fromStdString(errOf(source)), QFile::Permissions(0x6666));
    const std::string locked = root + "/locked";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(locked)));
    const std::string lockedSource = src + "/l.c";
    writeFile(lockedSource, lines(5));
    writeErr(locked + "/l.c.err", {{lockedSource, 1, 1, 9}});
    const std::string lockedBefore = readFile(locked + "/l.c.err");
    QFile::setPermissions(QString::fromStdString(locked), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther |
                                                             QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup);
    QFile::setPermissions(QString::fromStdString(locked + "/l.c.err"),
                          QFile::ReadOwner | QFile::ReadOther | QFile::ReadGroup);

    std::vector<std::string> args = runArgs(sources, {"-updateerr"});
    args.push_back("-op");
    args.push_back(locked);
    args.push_back(lockedSource);
    QFile::setPermissions(QString::fromStdString(database), QFile::Permissions(0x6666));
    const RunResult run = sedimarkVia(wrapper, args);
    EXPECT_EQ(run.status, 18);
    EXPECT_EQ(run.err, "Cannot write error file '" + locked +
                           "/l.c.err': Permission denied - the file was left as it was.\n");
    EXPECT_EQ(readFile(locked + "/l.c.err"), lockedBefore);
    for (const std::string& source : sources) EXPECT_EQ(scanErrFile(readFile(errOf(source))).blocks, 2);
    EXPECT_EQ(sql("SELECT count(*) FROM RF_FileReg WHERE FR_Name = '" + lockedSource + "';"), "1\n");
}

// Many files whose copies cannot be put in place, among many that can: each
// is named on its own line of standard error, in the order of the files
// (the files are applied several at a time, their lines written at the
// end), and every other file gets its block.
TEST_F(WriteBackFaults, ManyFilesThatCannotBeWrittenAreNamedInTheOrderOfTheFiles)
{
    const std::vector<std::string> wrapper = asNobody();
    if (wrapper.empty())
        GTEST_SKIP() << notAsNobody;
    const std::string lockedOne = root + "/locked1", lockedTwo = root + "/locked2";
    std::vector<std::string> args = {"-updateerr"};
    std::vector<std::string> writable, refused;
    std::map<std::string, std::string> refusedBefore;
    std::string expected;
    for (int i = 0; i < 120; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "m%03d.c", i);
        const std::string source = src + "/" + name;
        const std::string directory = i % 10 == 3 ? lockedOne : i % 10 == 7 ? lockedTwo : out;
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(directory)));
        writeFile(source, lines(5));
        const std::string err = directory + "/" + name + ".err";
        writeErr(err, {{source, 1, 1, 9}, {source, 2, 1, 10}});
        args.insert(args.end(), {"-op", directory, source});
        if (directory == out) {
            QFile::setPermissions(QString::fromStdString(err), QFile::Permissions(0x6666));
            writable.push_back(err);
        } else {
            refused.push_back(err);
            refusedBefore[err] = readFile(err);
            expected += "Cannot write error file '" + err + "': Permission denied - the file was left as it was.\n";
        }
    }
    for (const std::string& directory : {lockedOne, lockedTwo})
        QFile::setPermissions(QString::fromStdString(directory), QFile::ReadOwner | QFile::ExeOwner |
                                                                     QFile::ReadOther | QFile::ExeOther |
                                                                     QFile::ReadGroup | QFile::ExeGroup);
    QFile::setPermissions(QString::fromStdString(database), QFile::Permissions(0x6666));

    const RunResult run = sedimarkVia(wrapper, args);
    EXPECT_EQ(run.status, 18);
    EXPECT_EQ(run.err, expected);
    for (const std::string& err : refused) EXPECT_EQ(readFile(err), refusedBefore[err]) << err;
    for (const std::string& err : writable) EXPECT_EQ(scanErrFile(readFile(err)).blocks, 2) << err;
}

// A diagnostics file that takes two blocks in one run (the cross-module file
// given among the sources too), among files applied side by side: both
// blocks are added, one after the other.
TEST_F(WriteBackFaults, AFileThatTakesTwoBlocksInOneRunGetsBoth)
{
    makeAnalysis(60, 5);
    const std::string cm = root + "/cm/all.cma";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(root + "/cm")));
    writeFile(cm, "cm\n");
    writeErr(cm + ".err", {{cm, 1, 1, 1}, {cm, 1, 2, 2}});
    std::vector<std::string> args = runArgs(sources, {"-updateerr", "-cmaf", cm});
    args.insert(args.end(), {"-op", root + "/cm", cm});
    const RunResult run = sedimark(args);
    ASSERT_EQ(run.status, 0) << run.err;
    const ScannedFile scanned = scanErrFile(readFile(cm + ".err"));
    EXPECT_EQ(scanned.blocks, 3);
    int records = 0;
    for (const ScannedRecord& record : scanned.records) records += record.tag == 4;
    EXPECT_EQ(records, 2 * 2);
    for (const std::string& source : sources) EXPECT_EQ(scanErrFile(readFile(errOf(source))).blocks, 2) << source;
}

// A process allowed few file descriptors (40: room for the first file of
// every thread's group, not for whole groups): the files are applied a few
// at a time, and every one still gets its block.
TEST_F(WriteBackFaults, FewFileDescriptorsStillLetEveryFileTakeItsBlock)
{
    makeAnalysis(150, 5);
    const std::string script = root + "/fewfiles.sh";
    writeFile(script, "ulimit -n 40 || exit 99\nexec \"$@\"\n");
    const RunResult run = sedimarkVia({"/bin/sh", script}, runArgs(sources, {"-updateerr"}));
    ASSERT_EQ(run.status, 0) << run.err;
    for (const std::string& source : sources) EXPECT_EQ(scanErrFile(readFile(errOf(source))).blocks, 2) << source;
    expectNoCopiesLeft();
}

// Two runs that create the same missing diagnostics files at once: each
// file ends with its header and both blocks (empty: the files held no
// diagnostics), whichever run came first; also where the copies have names
// while they are written (no O_TMPFILE).
TEST_F(WriteBackFaults, TwoRunsCreatingTheSameMissingFilesAtOnceKeepBothBlocks)
{
    makeAnalysis(300, 1);
    const std::string emptyBlock("\x01\0\0\0\0", 5);
    const std::string header = std::string("\x00\x93\0\0", 4) + std::string(4, '\0');
    std::vector<std::string> reversed(sources.rbegin(), sources.rend());
    // A run that found a file missing at its read, and another that created
    // it before the first was done with that file, met at the end of one
    // run's imports and the start of the other's write-back.
    for (int i = 0; i < 12; ++i) {
        const bool named = i >= 8;
        SCOPED_TRACE("round " + std::to_string(i) + (named ? " without O_TMPFILE" : ""));
        for (const std::string& source : sources) QFile::remove(QString::fromStdString(errOf(source)));
        writeBackTwiceAtOnce(sources, i % 2 ? reversed : sources,
                             named ? withSyscallFaults({noNamelessFiles}) : std::vector<std::string>());
        if (HasFatalFailure())
            return;
        int single = 0;
        for (const std::string& source : sources) single += readFile(errOf(source)) != header + emptyBlock + emptyBlock;
        EXPECT_EQ(single, 0);
    }
    expectNoCopiesLeft();
}

// Another process holds a file's lock for longer than the run waits (2 s in
// this build of the program, 30 s in the shipped one): the file is left as
// it was and named, the others take their blocks, status 18. A SIGTERM sent
// meanwhile, after the commit, does not end the wait early: its bound does.
TEST_F(WriteBackFaults, ALockHeldLongerThanTheWaitLeavesTheFileNamed)
{
    makeAnalysis(4, 10);
    program = SEDIMARK_QUICKWAIT_BIN;
    const std::string log = root + "/run.log";
    const std::string held = errOf(sources[1]);
    const int holder = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    for (const bool term : {false, true}) {
        SCOPED_TRACE(term ? "SIGTERM during the wait" : "no signal");
        restore();
        bool sent = false;
        const RunResult run = signalAt(
            command(runArgs(sources, {"-updateerr", "-po", "baseline::log=" + log})), work, log,
            [term](const std::string& text) { return term && text.find("Closing database") != std::string::npos; },
            SIGTERM, sent);
        EXPECT_EQ(sent, term);
        EXPECT_EQ(run.status, 18);
        EXPECT_EQ(run.err, "Cannot write error file '" + held +
                               "': still locked by another process - the file was left as it was.\n");
        EXPECT_EQ(readFile(held), errBefore[sources[1]]);
        for (const std::string& source : sources) {
            if (errOf(source) != held) {
                EXPECT_EQ(scanErrFile(readFile(errOf(source))).blocks, 2) << source;
            }
        }
    }
    ::close(holder);
    expectNoCopiesLeft();
}

// 24 files whose locks another process holds for good, among others: the
// run waits the whole wait once (2 s in this build), not once per file or
// per few files; each of the 24 is left as it was and named, the others
// take their blocks, status 18.
TEST_F(WriteBackFaults, LocksHeldForGoodCostTheRunOneWait)
{
    makeAnalysis(30, 5);
    program = SEDIMARK_QUICKWAIT_BIN;
    const int wait = 2000;
    std::vector<int> holders;
    std::string named;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        if (i % 5 == 4)
            continue;
        const std::string err = errOf(sources[i]);
        holders.push_back(::open(err.c_str(), O_RDONLY | O_CLOEXEC));
        ASSERT_GE(holders.back(), 0);
        ASSERT_EQ(::flock(holders.back(), LOCK_EX), 0);
        named += "Cannot write error file '" + err + "': still locked by another process - the file was left as it was.\n";
    }
    ASSERT_EQ(holders.size(), 24u);

    // Timed from the commit on: the write-back alone.
    const std::string log = root + "/run.log";
    QElapsedTimer sinceCommit;
    bool sent = false;
    const RunResult run = signalAt(
        command(runArgs(sources, {"-updateerr", "-po", "baseline::log=" + log})), work, log,
        [&sinceCommit](const std::string& text) {
            if (!sinceCommit.isValid() && text.find("Closing database") != std::string::npos)
                sinceCommit.start();
            return false;
        },
        0, sent);
    const qint64 writeBack = sinceCommit.isValid() ? sinceCommit.elapsed() : -1;
    for (const int holder : holders) ::close(holder);

    EXPECT_EQ(run.status, 18);
    EXPECT_EQ(run.err, named);
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const std::string bytes = readFile(errOf(sources[i]));
        if (i % 5 == 4) {
            EXPECT_EQ(scanErrFile(bytes).blocks, 2) << sources[i];
        } else {
            EXPECT_EQ(bytes, errBefore[sources[i]]) << sources[i];
        }
    }
    // One wait, and a safety net well short of the three waits that 24
    // files on 8 threads cost when each waited its own.
    EXPECT_GE(writeBack, wait - 200);
    EXPECT_LT(writeBack, 2 * wait + 500);
    expectNoCopiesLeft();
}

// On a file system without O_TMPFILE every copy has a name while it is
// written. Two files whose names once gave their copies the same name
// (a hash of the name met) each keep their own bytes and take their own
// block.
TEST_F(WriteBackFaults, WithoutTmpfileEveryFileKeepsItsOwnBytesAndBlock)
{
    std::vector<std::string> args = {"-op", out, "-updateerr"};
    std::map<std::string, int> diagnostics;
    for (const std::string name : {"0bfb160da53d45b8.c", "44599455f2bc5c78.c"}) {
        const std::string source = src + "/" + name;
        writeFile(source, lines(10));
        std::vector<Diag> diags;
        for (int d = 0; d < int(diagnostics.size()) * 3 + 2; ++d) diags.push_back({source, std::uint32_t(1 + d), 1, 200 + d});
        writeErr(errOf(source), diags);
        errBefore[source] = readFile(errOf(source));
        diagnostics[source] = int(diags.size());
        args.push_back(source);
    }
    const RunResult run = sedimarkVia(withSyscallFaults({noNamelessFiles}), args);
    ASSERT_EQ(run.status, 0) << run.err;
    for (const auto& [source, count] : diagnostics) {
        const std::string bytes = readFile(errOf(source));
        ASSERT_EQ(bytes.substr(0, errBefore[source].size()), errBefore[source]) << source;
        const ScannedFile scanned = scanErrFile(bytes);
        EXPECT_EQ(scanned.blocks, 2) << source;
        int records = 0;
        for (const ScannedRecord& record : scanned.records) records += record.tag == 4;
        EXPECT_EQ(records, count) << source;
    }
    expectNoCopiesLeft();
}

// A process allowed from 10 file descriptors up: every file takes its
// block, or, when even the imports cannot run, the run fails and nothing is
// stored and no file changed.
TEST_F(WriteBackFaults, FromTenFileDescriptorsUpEveryFileTakesItsBlockOrNothingChanges)
{
    // Under a real limit the run uses every descriptor it may, and the
    // sanitizers' runtime then cannot check an object: UndefinedBehavior-
    // Sanitizer opens a pipe whenever a virtual call misses its small cache
    // of checked types (which entries collide depends on where the program
    // was loaded), and without one it reports the sound object as having an
    // invalid vptr and ends the run. No number of spare descriptors at the
    // start helps. The same paths are taken under the sanitizers by
    // Resources.DescriptorsRunningOutAtAnyOpenEndTheRunOrLetItStoreEverything,
    // which makes the opens fail without taking the descriptors.
    if (testsupport::sanitizersNeedDescriptors)
        GTEST_SKIP() << "the sanitizers need descriptors of their own";
    makeAnalysis(60, 5);
    completeRun();
    int applied = 0;
    for (int limit = 10; limit <= 24; ++limit) {
        SCOPED_TRACE("ulimit -n " + std::to_string(limit));
        restore();
        const std::string script = root + "/fewfiles.sh";
        writeFile(script, "ulimit -n " + std::to_string(limit) + " || exit 99\nexec \"$@\"\n");
        const RunResult run = sedimarkVia({"/bin/sh", script}, runArgs(sources, {"-updateerr"}));
        if (run.status == 0) {
            EXPECT_EQ(filesWrittenBack(), int(sources.size())) << run.err;
            EXPECT_EQ(dump(), complete);
            ++applied;
        } else {
            EXPECT_EQ(run.status, 18) << run.err;
            EXPECT_EQ(filesWrittenBack(), 0) << run.err;
            EXPECT_EQ(dump(), before);
        }
        expectNoCopiesLeft();
    }
    EXPECT_GT(applied, 0);
}

// A copy left by a write-back killed between its naming and its rename is
// removed by the next write-back of its file.
TEST_F(WriteBackFaults, ACopyAKilledRunLeftIsRemovedByTheNextWriteBack)
{
    makeAnalysis(2, 5);
    struct stat file = {};
    ASSERT_EQ(::stat(errOf(sources[0]).c_str(), &file), 0);
    const std::string left = out + "/" + copyNameFor(file.st_dev, file.st_ino);
    writeFile(left, errBefore[sources[0]] + "half");
    const RunResult run = sedimark(runArgs(sources, {"-updateerr"}));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(QFile::exists(QString::fromStdString(left)));
    for (const std::string& source : sources) EXPECT_EQ(scanErrFile(readFile(errOf(source))).blocks, 2) << source;
    expectNoCopiesLeft();
}

// A file changed by another program between its read and its write-back
// (here by the identifier command, which runs after the read): emptied,
// turned into a directory, a FIFO or a loop of links, it is named and left
// as it is, never given a block without the header and diagnostics it had.
TEST_F(WriteBackFaults, AFileChangedBetweenItsReadAndItsWriteBackIsNamedAndLeft)
{
    makeAnalysis(1, 5);
    const std::string err = errOf(sources[0]);
    const std::string changed = "changed while it was being written back";
    struct Case {
        const char* name;
        std::string change;  // shell commands
        std::string reason;
        const char* left;  // what the name gives afterwards
    } cases[] = {
        {"emptied", ": > '" + err + "'", changed, "an empty file"},
        {"a directory", "rm -f '" + err + "' && mkdir '" + err + "'", changed, "a directory"},
        {"a FIFO", "rm -f '" + err + "' && mkfifo '" + err + "'", changed, "a FIFO"},
        {"a loop of links", "rm -f '" + err + "' && ln -s '" + err + "' '" + err + "'",
         "Too many levels of symbolic links", "a link"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restore();
        QDir(QString::fromStdString(err)).removeRecursively();
        QFile::remove(QString::fromStdString(err));
        writeFile(err, errBefore[sources[0]]);
        const std::string tool = root + "/change.sh";
        writeFile(tool, c.change + "\necho ident\n");
        const RunResult run = sedimark(runArgs(sources, {"-updateerr", "-ident", "sh " + tool}));
        EXPECT_EQ(run.status, 18);
        EXPECT_EQ(run.err, "Cannot write error file '" + err + "': " + c.reason + " - the file was left as it was.\n");
        struct stat info = {};
        ASSERT_EQ(::lstat(err.c_str(), &info), 0);
        const std::string left = S_ISLNK(info.st_mode)  ? "a link"
                                 : S_ISDIR(info.st_mode) ? "a directory"
                                 : S_ISFIFO(info.st_mode) ? "a FIFO"
                                 : S_ISREG(info.st_mode) && info.st_size == 0 ? "an empty file"
                                                                              : "something else";
        EXPECT_EQ(left, c.left);
        if (S_ISLNK(info.st_mode)) {
            EXPECT_EQ(QFileInfo(QString::fromStdString(err)).symLinkTarget().toStdString(), err);
        } else if (S_ISDIR(info.st_mode)) {
            EXPECT_TRUE(QDir(QString::fromStdString(err)).isEmpty());
        }
        QDir(QString::fromStdString(err)).removeRecursively();
        QFile::remove(QString::fromStdString(err));
    }
    expectNoCopiesLeft();
}

}  // namespace
}  // namespace e2e

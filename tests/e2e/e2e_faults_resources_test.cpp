// A process short of file descriptors cannot tell a missing file from one it
// could not open: its run either stores everything or ends with status 18,
// one line on standard error and nothing stored. And nothing of a run is
// left in the temporary directory however it ends, kill -9 included: the
// files it makes there never have a name.

#include "e2e_faults.h"
#include "e2e_writeback_probe.h"
#include "../platform/descriptor_limit.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

namespace e2e {
namespace {

class Resources : public Faults {
protected:
    void SetUp() override
    {
        Faults::SetUp();
        temp = root + "/tmp";
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(temp)));
        // Shift_JIS as the product's encoding: the configuration file and
        // the via file are read through translated copies.
        writeFile(bin + "/KVCPP.ini", "[Japanese]\nODL_LANG=ja_JP.SJIS\n");
    }

    // The sources, named in a via file; the arguments of a run over them.
    std::vector<std::string> viaRun(int files, const std::vector<std::string>& options = {})
    {
        sources = makeSources(files, 10);
        std::string list;
        for (const std::string& source : sources) list += source + "\n";
        // Blank lines after the names: reading the file (and its translated
        // copy) lasts long enough to be seen from outside.
        list += std::string(std::size_t(padding), '\n');
        via = work + "/sources.via";
        writeFile(via, list);
        errBefore.clear();
        for (const std::string& source : sources) errBefore[source] = readFile(errOf(source));
        std::vector<std::string> args = {"-op", out};
        args.insert(args.end(), options.begin(), options.end());
        args.insert(args.end(), {"-via", via});
        return args;
    }

    // The wrapper words: the temporary directory of the run, then a shell
    // that allows `descriptors` open files (none: no limit).
    std::vector<std::string> wrapper(int descriptors = 0)
    {
        return descriptors > 0 ? limitedBy("ulimit -n " + std::to_string(descriptors)) : limitedBy(std::string());
    }

    // The same with the shell's `limit` command (none when empty).
    std::vector<std::string> limitedBy(const std::string& limit)
    {
        std::vector<std::string> words = {"TMP=" + temp, "TMPDIR=" + temp};
        if (!limit.empty()) {
            const std::string script = root + "/limited.sh";
            // Descriptors the test runner left open count for nothing.
            writeFile(script, "for fd in 3 4 5 6 7 8 9; do eval \"exec $fd>&-\"; done\n" + limit +
                                  " || exit 99\nexec \"$@\"\n");
            words.insert(words.end(), {"/bin/sh", script});
        }
        return words;
    }

    // The names in a directory, hidden ones included.
    static QStringList namesIn(const std::string& directory)
    {
        return QDir(QString::fromStdString(directory))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }

    // The names the output directory holds: the diagnostics files.
    QStringList errNames() const
    {
        QStringList names;
        for (const auto& entry : errBefore)
            names << QString::fromStdString(errOf(entry.first).substr(out.size() + 1));
        names.sort();
        return names;
    }

    // Under the smallest limits the program may not even load.
    static bool loaded(const RunResult& run)
    {
        return !(run.status == 127 && run.err.find("error while loading shared libraries") != std::string::npos);
    }

    // A run that stopped: status 18 and one line on standard error, which
    // says why (the system's text for the shortage) and that nothing was
    // stored.
    static void expectStopped(const RunResult& run)
    {
        EXPECT_EQ(run.status, 18);
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        const bool descriptors = run.err.find(": Too many open files") != std::string::npos;
        const bool memory = run.err.find(": Cannot allocate memory") != std::string::npos ||
                            run.err.find(": out of memory") != std::string::npos;
        EXPECT_TRUE(descriptors || memory) << run.err;
        EXPECT_NE(run.err.find("nothing was stored"), std::string::npos) << run.err;
    }

    // Every diagnostics file holds `bytes`' bytes for its source.
    void expectErrFiles(const std::map<std::string, std::string>& bytes)
    {
        for (const auto& [source, expected] : bytes) EXPECT_EQ(readFile(errOf(source)), expected) << source;
    }

    // A run with the write-back over the baseline `before`, whose complete
    // run stores `completeDump` and gives the diagnostics files
    // `errComplete`: it stored everything, or stopped (status 18, one line)
    // storing nothing and changing no file, or only the write-back after the
    // commit failed, naming each file it left as it was. True when it
    // stopped before the commit.
    bool expectAllOrNothing(const RunResult& run, const std::string& before, const std::string& completeDump,
                            const std::map<std::string, std::string>& errComplete)
    {
        if (run.status == 0) {
            EXPECT_EQ(dump(), completeDump);
            expectErrFiles(errComplete);
            return false;
        }
        if (readFile(database) == before) {
            expectStopped(run);
            expectErrFiles(errBefore);
            return true;
        }
        EXPECT_EQ(run.status, 18);
        EXPECT_EQ(dump(), completeDump);
        std::istringstream lines(run.err);
        for (std::string line; std::getline(lines, line);)
            EXPECT_EQ(line.rfind("Cannot write error file '", 0), 0u) << line;
        for (const std::string& source : sources) {
            const std::string now = readFile(errOf(source));
            EXPECT_TRUE(now == errBefore.at(source) || now == errComplete.at(source)) << source;
        }
        return false;
    }

    // A first run (no baseline before it) whose complete run stores
    // `firstDump`: it stored everything, or stopped (status 18, one line)
    // leaving at most the empty tables behind.
    void expectFirstRunAllOrNothing(const RunResult& run, const std::string& firstDump)
    {
        if (run.status == 0) {
            EXPECT_EQ(dump(), firstDump);
            return;
        }
        expectStopped(run);
        const std::string left = bytesOf(database) == "<missing>" ? "" : dump();
        EXPECT_EQ(left.find("INSERT INTO RF_FileReg"), std::string::npos) << left;
        EXPECT_EQ(left.find("INSERT INTO DT_Suppression"), std::string::npos) << left;
    }

    // The wrapper words of a run whose descriptors run out at its `from`-th
    // open (0: never), which writes the number of its opens to `count`.
    std::vector<std::string> shortageFrom(long from, const std::string& count = std::string())
    {
        std::vector<std::string> words = wrapper();
        words.insert(words.end(), {std::string("LD_PRELOAD=") + SEDIMARK_DESCRIPTOR_SHORTAGE_SO,
                                   "ASAN_OPTIONS=verify_asan_link_order=0",
                                   "SEDIMARK_TEST_DESCRIPTORS_FROM=" + std::to_string(from)});
        if (!count.empty())
            words.push_back("SEDIMARK_TEST_DESCRIPTORS_COUNT=" + count);
        return words;
    }

    void restoreErrFiles()
    {
        for (const auto& [source, bytes] : errBefore) writeFile(errOf(source), bytes);
    }

    std::string temp, via;
    // Blank lines at the end of the via file.
    int padding = 0;
    std::vector<std::string> sources;
    std::map<std::string, std::string> errBefore;
};

// Under every limit from a handful of descriptors up, a run stores every
// row or ends with status 18 and one line, storing nothing: never status 0
// with a file unread. Once without a baseline (none may be left behind
// holding anything), once over an existing one (kept byte for byte), with
// the write-back on.
TEST_F(Resources, FewFileDescriptorsEndTheRunOrLetItStoreEverything)
{
    if (testsupport::sanitizersNeedDescriptors)
        GTEST_SKIP() << "the sanitizers need descriptors of their own";
    const std::vector<std::string> args = viaRun(40, {"-updateerr"});
    std::vector<std::string> plain(args.begin(), args.end());
    plain.erase(std::find(plain.begin(), plain.end(), "-updateerr"));

    // The references: the complete runs without a limit.
    const RunResult first = sedimarkVia(wrapper(), plain);
    ASSERT_EQ(first.status, 0) << first.err;
    const std::string firstDump = dump();
    ASSERT_NE(firstDump.find("INSERT INTO DT_Suppression"), std::string::npos);
    // The baseline the second runs start from: a few of the files.
    QFile::remove(QString::fromStdString(database));
    ASSERT_EQ(sedimarkVia(wrapper(), runArgs({sources[0], sources[1], sources[2]})).status, 0);
    const std::string before = readFile(database);
    const RunResult second = sedimarkVia(wrapper(), args);
    ASSERT_EQ(second.status, 0) << second.err;
    const std::string secondDump = dump();
    ASSERT_NE(readFile(database), before);
    std::map<std::string, std::string> errComplete;
    for (const std::string& source : sources) errComplete[source] = readFile(errOf(source));
    restoreErrFiles();

    int stopped = 0, completed = 0;
    for (int descriptors : {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16, 20, 24, 32, 64}) {
        SCOPED_TRACE("ulimit -n " + std::to_string(descriptors));
        // No baseline before the run, once without and once with the
        // write-back.
        bool ran = false;
        const std::vector<std::string>* const firstRuns[] = {&plain, &args};
        for (const std::vector<std::string>* words : firstRuns) {
            QFile::remove(QString::fromStdString(database));
            const RunResult fresh = sedimarkVia(wrapper(descriptors), *words);
            if (!loaded(fresh))
                continue;
            ran = true;
            completed += fresh.status == 0;
            stopped += fresh.status != 0;
            expectFirstRunAllOrNothing(fresh, firstDump);
            if (fresh.status != 0) {
                expectErrFiles(errBefore);
                // Without the write-back not even the tables are left.
                const std::string left = bytesOf(database) == "<missing>" ? "" : dump();
                if (words == &plain) {
                    EXPECT_EQ(left.find("INSERT INTO"), std::string::npos) << left;
                }
            }
            restoreErrFiles();
        }
        if (!ran)
            continue;

        // Over the baseline of the first run, writing back.
        writeFile(database, before);
        expectAllOrNothing(sedimarkVia(wrapper(descriptors), args), before, secondDump, errComplete);
        restoreErrFiles();
        EXPECT_EQ(namesIn(temp), QStringList());
    }
    // The limits reach from runs that stop to runs that complete.
    EXPECT_GT(stopped, 0);
    EXPECT_GT(completed, 0);
}

// Under every limit of the address space, from one the program cannot
// even start with up to one it completes under: as with descriptors, a run
// stores every row or ends with status 18 and one line, storing nothing.
TEST_F(Resources, LittleAddressSpaceEndsTheRunOrLetsItStoreEverything)
{
    if (testsupport::sanitizersNeedDescriptors)
        GTEST_SKIP() << "the sanitizers reserve far more address space than the limits allow";
    // The log tells a run that started from one the process could not even
    // begin (its libraries and Qt's event loop need the memory first).
    const std::string log = root + "/run.log";
    const std::vector<std::string> args = viaRun(40, {"-updateerr", "-po", "baseline::log=" + log});
    std::vector<std::string> plain(args.begin(), args.end());
    plain.erase(std::find(plain.begin(), plain.end(), "-updateerr"));
    const auto started = [&log] { return readFile(log).find("Initialising Log") != std::string::npos; };
    ASSERT_EQ(sedimarkVia(wrapper(), plain).status, 0);
    const std::string firstDump = dump();
    QFile::remove(QString::fromStdString(database));
    ASSERT_EQ(sedimarkVia(wrapper(), runArgs({sources[0], sources[1], sources[2]})).status, 0);
    const std::string before = readFile(database);
    ASSERT_EQ(sedimarkVia(wrapper(), args).status, 0);
    const std::string completeDump = dump();
    std::map<std::string, std::string> errComplete;
    for (const std::string& source : sources) errComplete[source] = readFile(errOf(source));
    restoreErrFiles();

    // From a limit too small to start the program, in small steps, up to
    // 16 MiB beyond the first limit a run completes under (where the
    // write-back's threads may still run short).
    int stopped = 0, completed = 0;
    int last = 4 << 20;
    for (int kib = 32 * 1024; kib <= last; kib += 128) {
        SCOPED_TRACE("ulimit -v " + std::to_string(kib));
        const std::vector<std::string> limited = limitedBy("ulimit -v " + std::to_string(kib));
        QFile::remove(QString::fromStdString(database));
        QFile::remove(QString::fromStdString(log));
        const RunResult fresh = sedimarkVia(limited, plain);
        if (!started())
            continue;
        expectFirstRunAllOrNothing(fresh, firstDump);
        writeFile(database, before);
        const RunResult over = sedimarkVia(limited, args);
        stopped += expectAllOrNothing(over, before, completeDump, errComplete);
        if (over.status == 0 && completed++ == 0)
            last = kib + 16 * 1024;
        restoreErrFiles();
        EXPECT_EQ(namesIn(temp), QStringList());
    }
    EXPECT_GT(stopped, 0);
    EXPECT_GT(completed, 0);
}

// Descriptors that run out at any one of a run's opens, and stay out: the
// same on every run, and every path a shortage of descriptors can take, the
// reading of the diagnostics files and their write-back included. The
// process keeps its real descriptors, so this runs under the sanitizers too
// (whose runtime opens a pipe of its own to check an object).
TEST_F(Resources, DescriptorsRunningOutAtAnyOpenEndTheRunOrLetItStoreEverything)
{
    const std::vector<std::string> args = viaRun(3, {"-updateerr"});
    std::vector<std::string> plain(args.begin(), args.end());
    plain.erase(std::find(plain.begin(), plain.end(), "-updateerr"));
    // Diagnostics files of two blocks, written back once already: each
    // block start empties the reader's tables.
    ASSERT_EQ(sedimarkVia(wrapper(), args).status, 0);
    for (const std::string& source : sources) errBefore[source] = readFile(errOf(source));
    QFile::remove(QString::fromStdString(database));
    // A first run's reference, then the baseline the runs start from.
    ASSERT_EQ(sedimarkVia(wrapper(), plain).status, 0);
    const std::string firstDump = dump();
    QFile::remove(QString::fromStdString(database));
    ASSERT_EQ(sedimarkVia(wrapper(), runArgs({sources[0]})).status, 0);
    const std::string before = readFile(database);
    const std::string count = root + "/opens";
    const RunResult complete = sedimarkVia(shortageFrom(0, count), args);
    ASSERT_EQ(complete.status, 0) << complete.err;
    const long opens = std::stol(readFile(count));
    const std::string completeDump = dump();
    std::map<std::string, std::string> errComplete;
    for (const std::string& source : sources) errComplete[source] = readFile(errOf(source));
    restoreErrFiles();

    int stopped = 0;
    // The first descriptor is the wakeup of Qt's event loop, made before any
    // code of the program runs; Qt ends a process that cannot make it.
    for (long from = 2; from <= opens; ++from) {
        SCOPED_TRACE("descriptors run out at open " + std::to_string(from) + " of " + std::to_string(opens));
        // A first run.
        QFile::remove(QString::fromStdString(database));
        expectFirstRunAllOrNothing(sedimarkVia(shortageFrom(from), plain), firstDump);
        // Over the baseline, writing back.
        writeFile(database, before);
        stopped += expectAllOrNothing(sedimarkVia(shortageFrom(from), args), before, completeDump, errComplete);
        restoreErrFiles();
        EXPECT_EQ(namesIn(temp), QStringList());
    }
    EXPECT_GT(stopped, 0);
}

// The merge mode under the same limits: the ".hoc" files, their directory
// and the files re-identified are opened under it; a run stores all of the
// merge or ends with status 18 and one line, the baseline as it was.
TEST_F(Resources, FewFileDescriptorsEndAMergeOrLetItStoreEverything)
{
    if (testsupport::sanitizersNeedDescriptors)
        GTEST_SKIP() << "the sanitizers need descriptors of their own";
    // Digests (one stored file changed, so its rows move), or a fixed tag:
    // then no file is read before the ".hoc" file is opened.
    for (const std::vector<std::string>& ident : {std::vector<std::string>{}, {"-ident", "::v1"}}) {
        SCOPED_TRACE(ident.empty() ? "digests" : "tag");
        QFile::remove(QString::fromStdString(database));
        std::vector<std::string> args = viaRun(12);
        args.insert(args.begin(), ident.begin(), ident.end());
        ASSERT_EQ(sedimarkVia(wrapper(), args).status, 0);
        ASSERT_TRUE(QFile::rename(QString::fromStdString(database), QString::fromStdString(out + "/others.hoc")));
        const std::vector<std::string> old = makeSources(4, 10, "old");
        ASSERT_EQ(sedimarkVia(wrapper(), runArgs(old, ident)).status, 0);
        writeFile(old[0], lines(25, "changed"));
        const std::string before = readFile(database);
        std::vector<std::string> merge = {"-po", "baseline::GenFromHoc", "-sdt", "diff %BF %BF", "-op", out, old[1]};
        merge.insert(merge.begin(), ident.begin(), ident.end());
        const RunResult complete = sedimarkVia(wrapper(), merge);
        ASSERT_EQ(complete.status, 0) << complete.err;
        const std::string merged = dump();
        ASSERT_NE(readFile(database), before);

        int stopped = 0, completed = 0;
        for (int descriptors : {4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 16, 24, 64}) {
            SCOPED_TRACE("ulimit -n " + std::to_string(descriptors));
            writeFile(database, before);
            const RunResult run = sedimarkVia(wrapper(descriptors), merge);
            if (!loaded(run))
                continue;
            if (run.status == 0) {
                EXPECT_EQ(dump(), merged);
            } else {
                expectStopped(run);
                EXPECT_EQ(readFile(database), before);
            }
            completed += run.status == 0;
            stopped += run.status != 0;
            EXPECT_EQ(namesIn(temp), QStringList());
        }
        EXPECT_GT(stopped, 0);
        EXPECT_GT(completed, 0);
        QFile::remove(QString::fromStdString(out + "/others.hoc"));
    }
}

// The moments a kill can fall on, each tied to the run's progress.
enum class Moment { started, viaOpen, tempFileOpen, importing };

class KilledEarly : public Resources, public ::testing::WithParamInterface<Moment> {
protected:
    // Whether a descriptor of process `pid` is open on a path that begins
    // with `prefix`.
    static bool holdsOpen(qint64 pid, const std::string& prefix)
    {
        const QString fds = QString("/proc/%1/fd").arg(pid);
        for (const QString& fd : QDir(fds).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            const std::string target = QFile::symLinkTarget(fds + "/" + fd).toStdString();
            if (target.rfind(prefix, 0) == 0)
                return true;
        }
        return false;
    }

    // Starts the run, waits (at most 60 s) until the moment comes, then
    // sends SIGKILL unless the run has ended. A moment that passed unseen
    // (the run began its imports first) kills at once. True when the moment
    // was seen.
    bool killAt(Moment moment, const std::vector<std::string>& args)
    {
        QProcess process;
        process.setWorkingDirectory(QString::fromStdString(work));
        process.start("/usr/bin/env", command(args, wrapper()));
        EXPECT_TRUE(process.waitForStarted(60000));
        const qint64 pid = process.processId();
        QElapsedTimer waited;
        waited.start();
        std::string log;
        bool reached = moment == Moment::started;
        while (!reached && process.state() == QProcess::Running) {
            if (waited.elapsed() > 60000) {
                ADD_FAILURE() << "the run neither reached the moment nor its imports";
                break;
            }
            // The log is read as it comes: a full pipe would stall the run.
            process.waitForReadyRead(1);
            log += process.readAllStandardOutput().toStdString();
            const bool importing = log.find("Reading in errfile") != std::string::npos;
            if (moment == Moment::viaOpen)
                reached = holdsOpen(pid, via);
            else if (moment == Moment::tempFileOpen)
                reached = holdsOpen(pid, temp + "/");
            else
                reached = importing;
            if (importing)
                break;
        }
        if (process.state() == QProcess::Running)
            ::kill(static_cast<pid_t>(pid), SIGKILL);
        EXPECT_TRUE(process.state() == QProcess::NotRunning || process.waitForFinished(60000));
        return reached;
    }
};

TEST_P(KilledEarly, LeavesNothingInTheTemporaryOrOutputDirectory)
{
    padding = 4 << 20;
    const std::vector<std::string> args = viaRun(200, {"-updateerr", "-po", "baseline::log=-"});
    int seen = 0;
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        QFile::remove(QString::fromStdString(database));
        QFile::remove(QString::fromStdString(database + "-journal"));
        seen += killAt(GetParam(), args);
        EXPECT_EQ(namesIn(temp), QStringList());
        EXPECT_EQ(namesIn(out), errNames());
        restoreErrFiles();
    }
    // However busy the machine, the moment was caught at least once.
    EXPECT_GT(seen, 0);
}

std::string momentName(const ::testing::TestParamInfo<Moment>& info)
{
    static const char* const names[] = {"AsSoonAsItExists", "WhileItReadsTheViaFile", "WhileItHoldsATemporaryFile",
                                        "WhenItImports"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Moments, KilledEarly,
                         ::testing::Values(Moment::started, Moment::viaOpen, Moment::tempFileOpen, Moment::importing),
                         momentName);

// No file of a run ever has a name in the temporary directory, not even for
// an instant (the window a kill could fall into): the directory probe, the
// translated copies of the configuration and via files and the staging file
// of the write-back are all made without one. Watched with inotify over a
// whole run.
TEST_F(Resources, NoFileOfARunIsEverNamedInTheTemporaryDirectory)
{
    // Where the file system cannot make unnamed files, a name for an
    // instant is the best there is.
    const int probe = ::open(temp.c_str(), O_TMPFILE | O_RDWR, 0600);
    if (probe < 0)
        GTEST_SKIP() << "no O_TMPFILE in " << temp << ": " << std::strerror(errno);
    ::close(probe);

    const std::vector<std::string> args = viaRun(20, {"-updateerr"});
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, temp.c_str(), IN_CREATE | IN_MOVED_TO), 0);
    const RunResult run = sedimarkVia(wrapper(), args);
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<std::string> named;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t got; (got = ::read(watch, buffer, sizeof buffer)) > 0;) {
        for (char* at = buffer; at < buffer + got;) {
            const inotify_event* event = reinterpret_cast<const inotify_event*>(at);
            named.emplace_back(event->len > 0 ? event->name : "");
            at += sizeof(inotify_event) + event->len;
        }
    }
    ::close(watch);
    EXPECT_EQ(named, std::vector<std::string>());
    // The run did read through its copies: every row is stored.
    EXPECT_NE(dump().find("INSERT INTO DT_Suppression"), std::string::npos);
}

// Where the file system cannot make unnamed files, a temporary file has a
// name for an instant, and a run killed in it leaves that file. The next
// run removes it: an empty file of this user whose name holds the id of a
// process that no longer exists. A file of a process that exists, one with
// bytes in it, one of another user, one with a second name elsewhere (the
// file is someone's under that name) and one of another name stay.
TEST_F(Resources, ATemporaryFileAKilledRunLeftIsRemovedByTheNextRun)
{
    const std::vector<std::string> args = viaRun(3, {"-updateerr"});
    std::vector<std::string> killed = wrapper();
    const std::vector<std::string> faults =
        withSyscallFaults({noNamelessFiles, "call=unlink name=odl* kill"});
    killed.insert(killed.end(), faults.begin(), faults.end());
    RunResult run = sedimarkVia(killed, args);
    ASSERT_EQ(run.status, -1) << run.err;
    const QStringList left = namesIn(temp);
    ASSERT_EQ(left.size(), 1) << left.join(' ').toStdString();

    // A process that existed and does no more.
    const pid_t ended = ::fork();
    if (ended == 0)
        ::_exit(0);
    ASSERT_GT(ended, 0);
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
    const std::string endedId = std::to_string(ended);
    struct Case {
        std::string name;
        std::string bytes;
        bool otherUser;
        bool removed;
        bool secondName = false;  // a hard link outside the directory
    } cases[] = {
        {left.front().toStdString(), "", false, true},  // the killed run's
        {"odl" + endedId + "aB3dE9", "", false, true},
        {"odl" + std::to_string(::getpid()) + "aB3dE9", "", false, false},  // a process that exists
        {"odl" + endedId + "Zz09yX", "bytes", false, false},
        {"odl" + endedId + "Qq11qQ", "", true, false},
        {"odl" + endedId + "Hh22hH", "", false, false, true},
        {"odlwb" + endedId + "aB3dE9", "", false, false},
        {"other" + endedId + "aB3dE9", "", false, false},
    };
    const bool root = ::geteuid() == 0;
    for (const Case& c : cases) {
        if (c.name != left.front().toStdString())
            writeFile(temp + "/" + c.name, c.bytes);
        if (c.otherUser && root) {
            ASSERT_EQ(::chown((temp + "/" + c.name).c_str(), 65534, 65534), 0);
        }
        if (c.secondName) {
            ASSERT_EQ(::link((temp + "/" + c.name).c_str(), (work + "/second-name-of-" + c.name).c_str()), 0);
        }
    }
    std::vector<std::string> plain = wrapper();
    const std::vector<std::string> noNames = withSyscallFaults({noNamelessFiles});
    plain.insert(plain.end(), noNames.begin(), noNames.end());
    run = sedimarkVia(plain, args);
    ASSERT_EQ(run.status, 0) << run.err;
    const QStringList now = namesIn(temp);
    for (const Case& c : cases) {
        if (c.otherUser && !root)
            continue;  // another user's file cannot be made here
        EXPECT_EQ(!now.contains(QString::fromStdString(c.name)), c.removed) << c.name;
    }
}

}  // namespace
}  // namespace e2e

// The write-back at the system's limits: descriptors running out at one
// file, a directory that takes no new file, chains of symbolic links as
// long as the system follows, links to nothing, and paths as long as the
// system takes. Each file takes its block or is named and left as it was;
// none is created where the user had none.

#include "e2e_writeback_probe.h"

#include <QElapsedTimer>

#include <cerrno>
#include <climits>
#include <iostream>
#include <map>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace e2e {
namespace {

class WriteBackLimits : public WriteBackProbe {
protected:
    // A new directory whose path is `length` bytes long, made of pieces the
    // system takes (up to 200 bytes each).
    std::string directoryOfLength(std::size_t length, char fill)
    {
        std::string directory = root + "/long" + fill;
        while (directory.size() < length) {
            const std::size_t rest = length - directory.size();
            const std::size_t piece = rest <= 201 ? rest - 1 : rest == 202 ? 199 : 200;
            directory += "/" + std::string(piece, fill);
        }
        EXPECT_TRUE(QDir().mkpath(QString::fromStdString(directory)));
        return directory;
    }

    static std::string linkText(const std::string& path)
    {
        char text[4096];
        const ssize_t length = ::readlink(path.c_str(), text, sizeof text);
        return length < 0 ? std::string("<not a link>") : std::string(text, std::size_t(length));
    }
};

// A moment without a free descriptor at one file's lock (EMFILE) is a
// shortage to wait out, not a failure of that file: the worker that met it
// hands the file to the others. Another worker is kept at work meanwhile
// (the first file's lock is held until the shortage was met), and the
// descriptor limit makes each file a group of its own, so the file is the
// first of its group and the hand over is certain.
TEST_F(WriteBackLimits, ADescriptorShortageAtOneFileIsWaitedOutNotFailed)
{
    std::vector<std::string> sources;
    std::map<std::string, std::string> before;
    for (int i = 0; i < 8; ++i) {
        sources.push_back(sourceWithErr("f" + std::to_string(i) + ".c"));
        before[sources.back()] = readFile(errOf(sources.back()));
    }
    const std::string met = root + "/shortage-met";
    // Descriptors for fewer than two files per worker (four each).
    std::vector<std::string> wrapper = {"/usr/bin/prlimit", "--nofile=48:48"};
    for (const std::string& word : withSyscallFaults({"call=open name=f3.c.err access=rdwr errno=" +
                                                      std::to_string(EMFILE) + " marker=" + met}))
        wrapper.push_back(word);
    const int holder = ::open(errOf(sources[0]).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);

    QProcess process;
    process.setWorkingDirectory(QString::fromStdString(work));
    process.start("/usr/bin/env",
                  command(runArgs(sources, {"-updateerr"}), wrapper));
    ASSERT_TRUE(process.waitForStarted());
    QElapsedTimer bound;
    bound.start();
    while (!exists(met) && !process.waitForFinished(10) && bound.elapsed() < 120000) {
    }
    ::close(holder);
    ASSERT_TRUE(process.state() == QProcess::NotRunning || process.waitForFinished(120000));
    EXPECT_TRUE(exists(met)) << "no shortage was met";
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    for (const std::string& source : sources)
        EXPECT_EQ(comparedTo(readFile(errOf(source)), before[source]), "before and a block of 3 records") << source;
}

// The only worker left, out of descriptors with nothing else held, cannot
// hand its file to anybody: it names the file (status 18) instead of
// dropping its block unsaid.
TEST_F(WriteBackLimits, TheLastWorkerShortOfDescriptorsNamesItsFile)
{
    const std::string source = sourceWithErr("x.c");
    const std::string err = errOf(source), before = readFile(err);
    const RunResult run = sedimarkVia(
        withSyscallFaults({"call=open name=x.c.err access=rdwr times=0 errno=" + std::to_string(EMFILE)}),
        runArgs({source}, {"-updateerr"}));
    EXPECT_EQ(run.status, 18);
    EXPECT_EQ(run.err, cannotWrite(err, "Too many open files"));
    EXPECT_EQ(readFile(err), before);
}

// A directory in which no new file can be made, or no entry replaced or
// removed, though the file in it may be written: the block goes in place
// (the file keeps its inode), as an append would have put it, whichever way
// the directory refuses, run after run. In a directory that lets no entry
// go (append-only), the one copy the first run named before its rename was
// refused stays there (nothing can remove it) and never blocks a later run.
TEST_F(WriteBackLimits, ADirectoryThatRefusesNewFilesOrRenamesTakesTheBlockInPlace)
{
    // Whether this process may make a directory append-only (root, and a
    // file system that has the attribute).
    const auto appendOnlyWorks = [this] {
        const std::string probe = root + "/append-only-probe";
        if (!QFileInfo::exists("/usr/bin/chattr") || !QDir().mkpath(QString::fromStdString(probe)))
            return false;
        int status = 0;
        capture("/usr/bin/chattr", {"+a", QString::fromStdString(probe)}, &status);
        const bool works = status == 0;
        capture("/usr/bin/chattr", {"-a", QString::fromStdString(probe)});
        QDir(QString::fromStdString(probe)).removeRecursively();
        return works;
    };
    const std::string refused = std::to_string(EPERM);
    struct Case {
        const char* name;
        bool asNobody;                   // the user may not write the directory (EACCES)
        bool appendOnly;                 // chattr +a
        std::vector<std::string> rules;  // or the directory refuses through these
        int runs;
    } cases[] = {
        {"a directory the user may not write", true, false, {}, 1},
        {"a directory that refuses new files (EPERM)", false, false,
         {"call=open access=tmpfile name=refusing1 times=0 errno=" + refused}, 1},
        {"a directory that refuses renames and removals (EPERM)", false, false,
         {"call=rename name=r2.c.err times=0 errno=" + refused, "call=unlink name=.sm-* times=0 errno=" + refused},
         2},
        {"an append-only directory (chattr +a)", false, true, {}, 2},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string directory = root + "/refusing" + std::to_string(n);
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(directory)));
        const std::string source = sourceWithErr("r" + std::to_string(n++) + ".c", 3, directory);
        const std::string err = errIn(directory, source);
        std::string before = readFile(err);
        const ino_t inode = inodeOf(err);
        std::vector<std::string> wrapper;
        if (c.asNobody) {
            wrapper = asNobody();
            if (wrapper.empty())
                continue;  // the user cannot be changed here
            ASSERT_EQ(::chmod(err.c_str(), 0666), 0);
            ASSERT_EQ(::chmod(directory.c_str(), 0555), 0);
            ::chmod(database.c_str(), 0666);
        } else if (c.appendOnly) {
            if (!appendOnlyWorks()) {
                std::cout << "[  SKIPPED ] " << c.name << ": chattr +a needs root and a file system with it\n";
                continue;
            }
            int status = 0;
            capture("/usr/bin/chattr", {"+a", QString::fromStdString(directory)}, &status);
            ASSERT_EQ(status, 0);
        } else {
            wrapper = withSyscallFaults(c.rules);
        }
        const QStringList file(QString::fromStdString(err.substr(directory.size() + 1)));
        for (int run = 1; run <= c.runs; ++run) {
            SCOPED_TRACE("run " + std::to_string(run));
            std::vector<std::string> args = {"-updateerr", "-op", directory, source};
            const RunResult result = sedimarkVia(wrapper, args);
            EXPECT_EQ(result.status, 0) << result.err;
            const std::string now = readFile(err);
            EXPECT_EQ(comparedTo(now, before), "before and a block of 3 records");
            before = now;
            EXPECT_EQ(inodeOf(err), inode);
            QStringList left = entriesOf(directory);
            left.removeOne(file.front());
            EXPECT_LE(left.size(), c.runs > 1 ? 1 : 0) << left.join(' ').toStdString();
        }
        if (c.appendOnly)
            capture("/usr/bin/chattr", {"-a", QString::fromStdString(directory)});
    }
}

// A diagnostics file reached through a chain of symbolic links, relative
// and absolute in turn, up to the 40 the system follows: the file at its
// end takes the block, every link stays as it was. A chain that ends at
// nothing (in a directory that exists) is named and left: no file is
// created where the user has none.
TEST_F(WriteBackLimits, LinkChainsAreFollowedToTheSystemsLimitAndLinksToNothingAreLeft)
{
    struct Case {
        const char* name;
        int links;
        bool targetExists;
    } cases[] = {
        {"three links", 3, true},
        {"forty links, as many as the system follows", 40, true},
        {"a link to nothing", 1, false},
        {"two links to nothing", 2, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string directory = root + "/chain" + std::to_string(n);
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(directory)));
        const std::string source = src + "/l" + std::to_string(n++) + ".c";
        writeFile(source, lines(5));
        const std::string target = directory + "/target.err";
        if (c.targetExists)
            writeErr(target, {{source, 1, 1, 5}, {source, 2, 1, 6}, {source, 3, 1, 7}});
        const std::string before = c.targetExists ? readFile(target) : std::string();
        // Link k names link k + 1; the last names the target.
        std::vector<std::pair<std::string, std::string>> chain;  // (link, its text)
        for (int k = 1; k <= c.links; ++k) {
            const std::string link = k == 1 ? errOf(source) : directory + "/link" + std::to_string(k);
            const std::string next = k == c.links ? "target.err" : "link" + std::to_string(k + 1);
            chain.emplace_back(link, k % 2 && k > 1 ? next : directory + "/" + next);
            ASSERT_EQ(::symlink(chain.back().second.c_str(), link.c_str()), 0) << link;
        }

        const RunResult run = sedimark(runArgs({source}, {"-updateerr"}));
        if (c.targetExists) {
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(comparedTo(readFile(target), before), "before and a block of 3 records");
        } else {
            EXPECT_EQ(run.status, 18);
            EXPECT_EQ(run.err, cannotWrite(errOf(source), "No such file or directory"));
            EXPECT_FALSE(exists(target));
        }
        for (const auto& [link, text] : chain) EXPECT_EQ(linkText(link), text) << link;
    }
}

// A path as long as the system takes with a short last name: the copy's
// name, longer than the file's, would not fit in a path beside it, so the
// write-back reaches the directory another way.
TEST_F(WriteBackLimits, APathNearPathMaxWithAShortLastNameIsWrittenBack)
{
    struct Case {
        const char* name;
        std::size_t length;
        char fill;
    } cases[] = {
        {"the longest path the system takes", PATH_MAX - 1, 'a'},
        {"a path with no room for a longer name", PATH_MAX - 13, 'b'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string base = std::string(1, c.fill) + ".c";
        const std::string directory = directoryOfLength(c.length - base.size() - 5, c.fill);
        const std::string source = sourceWithErr(base, 3, directory);
        const std::string err = errIn(directory, source), before = readFile(err);
        ASSERT_EQ(err.size(), c.length);
        const RunResult run = sedimark({"-op", directory, "-updateerr", source});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(comparedTo(readFile(err), before), "before and a block of 3 records");
        EXPECT_EQ(entriesOf(directory), QStringList(QString::fromStdString(base + ".err")));
    }
}

}  // namespace
}  // namespace e2e

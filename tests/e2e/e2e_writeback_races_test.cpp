// The write-back meets other processes at chosen moments, made certain by a
// preloaded library instead of left to timing: a file appended to while it
// is copied, created or deleted between its read and its write-back, a
// copy left by a killed run on a file system without nameless files, and
// another writer's file under the name a missing file's copy chose. No
// other process's bytes are lost, no file is recreated from nothing, and a
// file is as it was or has one whole block.

#include "e2e_writeback_probe.h"

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace e2e {
namespace {

class WriteBackRaces : public WriteBackProbe {
protected:
    // The rule that does `action` (an action of the fault library) on the
    // first open of the file `name` with `access`, `when` ("before" or
    // "after") the open.
    static std::string onOpen(const std::string& name, const char* access, const char* when,
                              const std::string& action)
    {
        return "call=open name=" + name + " access=" + access + " " + when + "=" + action;
    }
};

// Another program that does not lock appends to the file after the
// write-back locked it (at the write-back's first read of the locked file):
// the copy would lose those bytes, and an append in place at the size seen
// at the lock would overwrite them, so the file is left with them and named.
TEST_F(WriteBackRaces, AnAppendByAnotherProgramAfterTheLockIsKept)
{
    struct Case {
        const char* name;
        bool secondName;   // the file has a second hard link
        bool refusing;     // its directory refuses new files
    } cases[] = {
        {"copied", false, false},
        {"a file with two names, appended in place", true, false},
        {"in a directory that refuses new files, appended in place", false, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string base = "x" + std::to_string(n++) + ".c";
        const std::string source = sourceWithErr(base);
        const std::string err = errOf(source), before = readFile(err);
        if (c.secondName) {
            ASSERT_EQ(::link(err.c_str(), (root + "/" + base + "-second.err").c_str()), 0);
        }
        const ino_t inode = inodeOf(err);
        const std::string appended = "appended-by-another-program";
        std::vector<std::string> rules = {"call=read name=" + base + ".err access=rdwr before=append:" + err + ":" +
                                          appended};
        if (c.refusing)
            rules.push_back("call=open access=tmpfile name=out times=0 errno=" + std::to_string(EPERM));
        const RunResult run = sedimarkVia(withSyscallFaults(rules), runArgs({source}, {"-updateerr"}));
        EXPECT_EQ(run.status, 18);
        EXPECT_EQ(run.err, cannotWrite(err, "changed while it was being written back"));
        EXPECT_EQ(readFile(err), before + appended);
        EXPECT_EQ(inodeOf(err), inode);
    }
}

// A file deleted by another process just before its write-back locks it:
// left deleted and named, never recreated holding only the new block. It
// may have been read whole (also through a symbolic link, which stays), or
// have been missing at its read and created by another run before its
// import ended (it then counts as read too).
TEST_F(WriteBackRaces, AFileDeletedBeforeItsWriteBackIsNamedAndNotRecreated)
{
    struct Case {
        const char* name;
        bool missingAtItsRead;
        bool throughLink;
    } cases[] = {
        {"read whole", false, false},
        {"missing at its read, created before its import ended", true, false},
        {"read whole through a symbolic link", false, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string base = "d" + std::to_string(n++) + ".c";
        const std::string source = sourceWithErr(base);
        const std::string err = errOf(source), other = out + "/other-run.err";
        const std::string target = c.throughLink ? out + "/target-" + base + ".err" : err;
        if (c.throughLink) {
            ASSERT_EQ(::rename(err.c_str(), target.c_str()), 0);
            ASSERT_EQ(::symlink(target.c_str(), err.c_str()), 0);
        }
        std::vector<std::string> rules = {
            onOpen(target.substr(target.rfind('/') + 1), "rdwr", "before", "unlink:" + target)};
        if (c.missingAtItsRead) {
            ASSERT_EQ(::rename(err.c_str(), other.c_str()), 0);
            rules.push_back(onOpen(base + ".err", "rdonly", "after", "rename:" + other + ":" + err));
        }
        const RunResult run = sedimarkVia(withSyscallFaults(rules), runArgs({source}, {"-updateerr"}));
        EXPECT_EQ(run.status, 18);
        EXPECT_EQ(run.err, cannotWrite(err, "changed while it was being written back"));
        EXPECT_FALSE(exists(target));
        EXPECT_EQ(exists(err), c.throughLink);
        EXPECT_FALSE(exists(other));
    }
}

// A file missing at its read and created by another process afterwards
// takes the block after what the other process put there: a header first
// when that was nothing, so that the file reads. Also where the files are
// read ahead while identifier commands run side by side: the file is
// judged by its own state at its read, not by the state of the files read
// after it, which keep their own blocks.
TEST_F(WriteBackRaces, AFileCreatedSinceItsReadTakesTheBlockAfterWhatItHolds)
{
    const std::string otherRun = root + "/other-run.err";
    writeErr(otherRun, {{src + "/o.c", 1, 1, 7}, {src + "/o.c", 2, 1, 8}});
    const std::string written = readFile(otherRun);
    const std::string ident = root + "/ident.sh";
    writeFile(ident, "#!/bin/sh\nmd5sum \"$1\" | cut -c1-20\n");
    ASSERT_EQ(::chmod(ident.c_str(), 0755), 0);
    struct Case {
        const char* name;
        const char* access;  // of the open the file appears at
        const char* when;
        bool empty;          // created empty, or holding another run's file
        bool ahead;          // two more files after it, read ahead with it
    } cases[] = {
        {"by another run, before its import ended", "rdonly", "after", false, false},
        {"by another run, before its write-back", "rdwr", "before", false, false},
        {"empty, before its write-back", "rdwr", "before", true, false},
        {"by another run, before its import ended, read ahead", "rdonly", "after", false, true},
        {"by another run, before its write-back, read ahead", "rdwr", "before", false, true},
        {"empty, before its write-back, read ahead", "rdwr", "before", true, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string base = "c" + std::to_string(n++) + ".c";
        const std::string source = src + "/" + base, err = errOf(source), staged = out + "/staged";
        writeFile(source, lines(5));
        writeFile(staged, c.empty ? std::string() : written);
        std::vector<std::string> sources = {source}, others, othersBefore;
        std::vector<std::string> options = {"-updateerr", "-po", "baseline::log=-"};
        if (c.ahead) {
            for (const char* next : {"-next1.c", "-next2.c"}) {
                others.push_back(errOf(sourceWithErr(base + next)));
                othersBefore.push_back(readFile(others.back()));
                sources.push_back(src + "/" + base + next);
            }
            options.insert(options.end(), {"-ident", ident});
        }
        const RunResult run =
            sedimarkVia(withSyscallFaults({onOpen(base + ".err", c.access, c.when, "rename:" + staged + ":" + err)}),
                        runArgs(sources, options));
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(logTextsStartingWith(run.out, "WARNING: Error file could not be read").size(), 0u) << run.out;
        EXPECT_EQ(readFile(err), (c.empty ? newFileHeader : written) + emptyBlock);
        for (std::size_t i = 0; i < others.size(); ++i)
            EXPECT_EQ(comparedTo(readFile(others[i]), othersBefore[i]), "before and a block of 3 records") << others[i];
    }
}

// On a file system without nameless files the copy has a name from the
// start. A run killed just before its rename leaves that copy; the next
// write-back of the file makes its copy anew, so nothing of the leftover
// (here made longer than the new copy) gets into the file.
TEST_F(WriteBackRaces, ALeftoverCopyOnAFileSystemWithoutNamelessFilesNeverGetsIntoTheFile)
{
    const std::string source = sourceWithErr("k.c", 4);
    const std::string err = errOf(source), before = readFile(err), baseline = readFile(database);
    const QStringList entries = entriesOf(out);

    // What the write-back gives when nothing is in its way.
    const std::vector<std::string> args = runArgs({source}, {"-updateerr"});
    RunResult run = sedimarkVia(withSyscallFaults({noNamelessFiles}), args);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string expected = readFile(err);
    ASSERT_EQ(comparedTo(expected, before), "before and a block of 4 records");
    writeFile(err, before);
    writeFile(database, baseline);

    run = sedimarkVia(withSyscallFaults({noNamelessFiles, "call=rename name=k.c.err kill"}), args);
    ASSERT_EQ(run.status, -1) << run.err;
    ASSERT_EQ(readFile(err), before);
    QStringList left = entriesOf(out);
    for (const QString& entry : entries) left.removeOne(entry);
    ASSERT_EQ(left.size(), 1) << left.join(' ').toStdString();
    const std::string leftover = out + "/" + left.front().toStdString();
    writeFile(leftover, readFile(leftover) + std::string(4096, 'L'));

    writeFile(database, baseline);
    run = sedimarkVia(withSyscallFaults({noNamelessFiles}), args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readFile(err), expected);
    EXPECT_EQ(entriesOf(out), entries);
}

// On a file system without nameless files a missing file's copy has a name
// of its writer's own. Another writer's file found under the name it
// chose (put there just before the copy's open) is that writer's: it stays
// as it is, and the missing file is created whole under another name.
TEST_F(WriteBackRaces, AMissingFilesCopyLeavesAnotherWritersFileUnderItsNameAlone)
{
    const std::string source = src + "/m.c", err = errOf(source);
    writeFile(source, lines(5));
    const QStringList entries = entriesOf(out);
    const std::string foreign = "another-writers-copy-of-its-own-file";
    const RunResult run =
        sedimarkVia(withSyscallFaults({noNamelessFiles, "call=open name=.sm-* before=occupy:" + foreign}),
                    runArgs({source}, {"-updateerr"}));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readFile(err), newFileHeader + emptyBlock);
    QStringList left = entriesOf(out);
    for (const QString& entry : entries + QStringList(QString::fromStdString(err.substr(out.size() + 1))))
        left.removeOne(entry);
    ASSERT_EQ(left.size(), 1) << "the other writer's file is gone";
    EXPECT_EQ(readFile(out + "/" + left.front().toStdString()), foreign);
}

}  // namespace
}  // namespace e2e

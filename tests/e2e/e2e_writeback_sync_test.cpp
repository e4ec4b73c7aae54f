// The write-back survives a power loss: seen in the system calls the
// program makes (recorded by a preloaded library), not in its own account
// of them. A copy's data is synced (alone, or with its whole file system)
// after its last write and before the rename (or link) that shows it; an
// in-place append is synced after its last write; each directory written is
// synced after its last rename.

#include "e2e_writeback_probe.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>

namespace e2e {
namespace {

// One recorded call: "write", "sync", "syncdir", "syncfs" or "place", the
// file (or directory) as "dev:ino" (for "syncfs" the device alone), and for
// "place" the directory and the name.
struct Traced {
    std::string call, file, directory, name;
};

std::vector<Traced> readTrace(const std::string& path)
{
    std::vector<Traced> calls;
    std::istringstream in(readFile(path));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        Traced call;
        words >> call.call >> call.file >> call.directory >> call.name;
        calls.push_back(call);
    }
    return calls;
}

std::string idOf(const std::string& path)
{
    struct stat info = {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
}

// The position of the last recorded `call` of `file` before `end`; -1 when
// there is none.
long lastBefore(const std::vector<Traced>& calls, const std::string& call, const std::string& file, long end)
{
    for (long i = end - 1; i >= 0; --i)
        if (calls[std::size_t(i)].call == call && calls[std::size_t(i)].file == file)
            return i;
    return -1;
}

class WriteBackSync : public WriteBackProbe {};

// Files replaced by a copy in two directories, files created there, and a
// file with two names (appended to in place).
TEST_F(WriteBackSync, EveryBlockIsSyncedBeforeItShowsAndEveryDirectoryAfterItsLastRename)
{
    const std::string other = root + "/other";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(other)));
    std::vector<std::string> args = {"-updateerr"};
    std::map<std::string, std::string> before;  // the diagnostics files by path: "" for a missing one
    for (int i = 0; i < 8; ++i) {
        const std::string directory = i % 2 ? other : out, name = "e" + std::to_string(i) + ".c";
        const std::string source = i < 6 ? sourceWithErr(name, 3, directory) : src + "/" + name;
        if (i >= 6)
            writeFile(source, lines(5));
        before[errIn(directory, source)] = i < 6 ? readFile(errIn(directory, source)) : std::string();
        args.insert(args.end(), {"-op", directory, source});
    }
    const std::string twoNames = errOf(sourceWithErr("t.c"));
    ASSERT_EQ(::link(twoNames.c_str(), (root + "/t-second.err").c_str()), 0);
    const std::string twoNamesBefore = readFile(twoNames), twoNamesId = idOf(twoNames);
    args.insert(args.end(), {"-op", out, src + "/t.c"});

    const std::string trace = root + "/trace";
    const RunResult run = sedimarkVia(withSyscallFaults({}, trace), args);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<Traced> calls = readTrace(trace);

    std::map<std::string, long> lastPlaced;  // by directory
    for (const auto& [err, was] : before) {
        SCOPED_TRACE(err);
        const std::string directory = idOf(err.substr(0, err.rfind('/'))), name = err.substr(err.rfind('/') + 1);
        long placed = -1;
        for (std::size_t i = 0; i < calls.size(); ++i)
            if (calls[i].call == "place" && calls[i].directory == directory && calls[i].name == name)
                placed = long(i);
        ASSERT_GE(placed, 0) << "never renamed or linked into place";
        const std::string copy = calls[std::size_t(placed)].file;
        EXPECT_EQ(copy, idOf(err));
        const long written = lastBefore(calls, "write", copy, placed);
        EXPECT_GE(written, 0);
        // Synced alone, or with the whole file system (its device's syncfs).
        const long synced = std::max(lastBefore(calls, "sync", copy, placed),
                                     lastBefore(calls, "syncfs", copy.substr(0, copy.find(':')), placed));
        EXPECT_GT(synced, written) << "the copy's data is not synced before it shows";
        lastPlaced[directory] = std::max(lastPlaced[directory], placed);
        EXPECT_EQ(comparedTo(readFile(err), was.empty() ? newFileHeader : was),
                  was.empty() ? "before and a block of 0 records" : "before and a block of 3 records");
    }
    EXPECT_EQ(lastPlaced.size(), 2u);
    for (const auto& [directory, placed] : lastPlaced) {
        long synced = -1;
        for (std::size_t i = 0; i < calls.size(); ++i)
            if (calls[i].call == "syncdir" && calls[i].file == directory)
                synced = long(i);
        EXPECT_GT(synced, placed) << "directory " << directory << " is not synced after its last rename";
    }

    // The file with two names keeps its inode and is synced after its
    // last write.
    EXPECT_EQ(idOf(twoNames), twoNamesId);
    EXPECT_EQ(comparedTo(readFile(twoNames), twoNamesBefore), "before and a block of 3 records");
    const long end = long(calls.size());
    const long written = lastBefore(calls, "write", twoNamesId, end);
    EXPECT_GE(written, 0);
    EXPECT_GT(lastBefore(calls, "sync", twoNamesId, end), written) << "the in-place append is not synced";
}

// The directory of a file is renamed after the file was locked, and a new
// directory of its old name put in its place (by a hook of this build of
// the program): the rename went into the renamed directory, so that is the
// directory synced after it, not the new one its old name now gives.
TEST_F(WriteBackSync, ADirectoryRenamedUnderTheWriteBackIsTheOneSynced)
{
    const std::string swap = root + "/swap";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(swap)));
    const std::string source = sourceWithErr("w.c", 3, swap);
    program = SEDIMARK_DIRSWAP_BIN;

    const std::string trace = root + "/trace";
    const RunResult run = sedimarkVia(withSyscallFaults({}, trace), {"-op", swap, "-updateerr", source});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string moved = idOf(swap + ".moved"), now = idOf(swap);
    EXPECT_EQ(readFile(swap + "/w.c.err"), "decoy");
    const std::vector<Traced> calls = readTrace(trace);
    long placed = -1, synced = -1, syncedNow = -1;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].call == "place" && calls[i].directory == moved && calls[i].name == "w.c.err")
            placed = long(i);
        if (calls[i].call == "syncdir" && calls[i].file == moved)
            synced = long(i);
        if (calls[i].call == "syncdir" && calls[i].file == now)
            syncedNow = long(i);
    }
    ASSERT_GE(placed, 0) << "never renamed into the renamed directory";
    EXPECT_GT(synced, placed) << "the renamed directory is not synced after the rename";
    EXPECT_EQ(syncedNow, -1) << "the new directory under the old name is synced instead";
}

// A sync that fails fails every block it was to make durable: with each
// sync of the file system refused (as a failing disk reports it), no copy
// is shown; each of the many files (synced in groups) is named, in the
// order of the files, and left as it was, and the run ends with 18. A file
// with two names, appended in place and synced alone, takes its block.
TEST_F(WriteBackSync, AFailedSyncOfTheFileSystemLeavesEveryFileItCoversAsItWas)
{
    std::vector<std::string> args = {"-updateerr"}, errs;
    std::map<std::string, std::string> before;
    std::string expected;
    for (int i = 0; i < 40; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "s%02d.c", i);
        const std::string source = sourceWithErr(name, 2);
        errs.push_back(errOf(source));
        before[errOf(source)] = readFile(errOf(source));
        expected += cannotWrite(errOf(source), "Input/output error");
        args.insert(args.end(), {"-op", out, source});
    }
    const std::string twoNames = errOf(sourceWithErr("t.c"));
    ASSERT_EQ(::link(twoNames.c_str(), (root + "/t-second.err").c_str()), 0);
    const std::string twoNamesBefore = readFile(twoNames);
    args.insert(args.end(), {"-op", out, src + "/t.c"});

    const RunResult run = sedimarkVia(withSyscallFaults({"call=syncfs times=0 errno=" + std::to_string(EIO)}), args);
    EXPECT_EQ(run.status, 18);
    EXPECT_EQ(run.err, expected);
    for (const std::string& err : errs) EXPECT_EQ(readFile(err), before[err]) << err;
    EXPECT_EQ(comparedTo(readFile(twoNames), twoNamesBefore), "before and a block of 3 records");
    for (const QString& entry : entriesOf(out)) EXPECT_FALSE(entry.startsWith(".sm-")) << entry.toStdString();
    EXPECT_EQ(sql("SELECT count(*) FROM RF_FileReg;"), "41\n");
}

// A sync of the file system that the system refuses (no such call, or a
// seccomp filter's EPERM) is no failed write: each copy is synced alone
// instead, and every file takes its block.
TEST_F(WriteBackSync, ASyncOfTheFileSystemThatTheSystemRefusesSyncsEachCopyAlone)
{
    for (const int refusal : {ENOSYS, EPERM}) {
        SCOPED_TRACE(refusal == ENOSYS ? "ENOSYS" : "EPERM");
        const std::string base = "refused" + std::to_string(refusal);
        std::vector<std::string> args = {"-updateerr", "-sf", base + ".sup"}, errs;
        std::map<std::string, std::string> before;
        for (int i = 0; i < 20; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "%s-%02d.c", base.c_str(), i);
            const std::string source = sourceWithErr(name, 2);
            errs.push_back(errOf(source));
            before[errOf(source)] = readFile(errOf(source));
            args.push_back(source);
        }
        args.insert(args.begin(), {"-op", out});

        const RunResult run =
            sedimarkVia(withSyscallFaults({"call=syncfs times=0 errno=" + std::to_string(refusal)}), args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        for (const std::string& err : errs)
            EXPECT_EQ(comparedTo(readFile(err), before[err]), "before and a block of 2 records") << err;
    }
}

}  // namespace
}  // namespace e2e

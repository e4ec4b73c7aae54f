// Opening files read as data (only regular files, never blocking) and the
// locked rewrite of a file: the lock is taken on the file the path names
// once it is held, the copy keeps the mode it is given, and a copy is never
// put over a file that appeared meanwhile.

#include "platform/FileCopy.h"
#include "platform/LockedFile.h"
#include "platform/RegularFile.h"
#include "platform/SyncGroup.h"
#include "temp_dir_fixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class Rewrite : public TempDirTest {
protected:
    static void put(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
    static std::string get(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    // The names in the directory.
    std::vector<std::string> entries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(root)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // The entry a path names.
    static EntryName entryOf(const std::string& path)
    {
        EntryName entry;
        int error = 0;
        EXPECT_TRUE(entry.assign(path, error)) << error;
        return entry;
    }
    // A new copy of `target` holding `bytes`, ready to be put in place
    // (under `copyName`, the locked target's, when it replaces it).
    static FileCopy copyOf(const EntryName& target, const std::string& bytes, unsigned mode,
                           const std::string& copyName = std::string())
    {
        FileCopy copy;
        int error = 0;
        EXPECT_TRUE(copy.create(target, copyName, mode, error)) << error;
        EXPECT_TRUE(copy.write(bytes.data(), bytes.size(), error)) << error;
        return copy;
    }
};

TEST_F(Rewrite, OnlyARegularFileOpensAndNothingBlocks)
{
    const std::string file = root + "/file", fifo = root + "/fifo", zero = root + "/zero";
    put(file, "abc");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", zero);
    struct Case {
        std::string path;
        int error;  // 0: opens
    } cases[] = {
        {file, 0}, {fifo, notRegularFileError}, {zero, notRegularFileError},
        {root, notRegularFileError}, {root + "/missing", ENOENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // A FIFO without a writer would block a plain open for ever.
        auto opened = std::async(std::launch::async, [&] {
            int descriptor = -1, error = 0;
            const bool ok = openRegularFile(c.path, descriptor, error);
            closeDescriptor(descriptor);
            return ok ? 0 : error;
        });
        ASSERT_EQ(opened.wait_for(std::chrono::seconds(20)), std::future_status::ready);
        EXPECT_EQ(opened.get(), c.error);
    }
    EXPECT_EQ(fileErrorText(notRegularFileError), "not a regular file");
}

TEST_F(Rewrite, ASecondLockWaitsOrIsToldTheFileIsBusy)
{
    const std::string path = root + "/a.err";
    put(path, "old");
    LockedFile first, second;
    int error = 0;
    ASSERT_EQ(first.lock(path, 20000, error), LockedFile::locked);
    EXPECT_EQ(first.size(), 3u);
    EXPECT_EQ(second.lock(path, 0, error), LockedFile::busy);
    first.release();
    EXPECT_EQ(second.lock(path, 0, error), LockedFile::locked);
    EXPECT_EQ(LockedFile().lock(root + "/none", 20000, error), LockedFile::missing);
}

// A writer waiting for the lock while another renames a new copy over the
// file ends up holding the new file, so it copies the other's bytes too.
TEST_F(Rewrite, AWaitingWriterLocksTheCopyPutInPlaceMeanwhile)
{
    const std::string path = root + "/a.err";
    put(path, "old");
    LockedFile holder;
    int error = 0;
    ASSERT_EQ(holder.lock(path, 20000, error), LockedFile::locked);
    auto waiter = std::async(std::launch::async, [&] {
        LockedFile locked;
        int waitError = 0;
        const LockedFile::Outcome outcome = locked.lock(path, 20000, waitError);
        return std::make_pair(outcome, locked.size());
    });
    // The waiter cannot get the lock while it is held.
    EXPECT_EQ(waiter.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    const EntryName entry = entryOf(path);
    FileCopy copy = copyOf(entry, "old+first block", 0640, holder.copyName());
    ASSERT_TRUE(copy.replace(entry, error)) << error;
    holder.release();
    ASSERT_EQ(waiter.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    const auto [outcome, size] = waiter.get();
    EXPECT_EQ(outcome, LockedFile::locked);
    EXPECT_EQ(size, std::string("old+first block").size());
}

TEST_F(Rewrite, ACopyReplacesTheFileWithItsModeAndLeavesNoOtherName)
{
    const std::string path = root + "/a.err";
    put(path, "old");
    LockedFile lock;
    int error = 0;
    ASSERT_EQ(lock.lock(path, 20000, error), LockedFile::locked);
    FileCopy copy = copyOf(lock.entry(), "new bytes", 0604, lock.copyName());
    ASSERT_TRUE(copy.replace(lock.entry(), error)) << error;
    EXPECT_EQ(get(path), "new bytes");
    struct stat info;
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0604u);
    EXPECT_EQ(entries(), std::vector<std::string>{"a.err"});
}

TEST_F(Rewrite, ACopyIsNeverPutOverAFileThatAppearedMeanwhile)
{
    const std::string path = root + "/a.err";
    const EntryName entry = entryOf(path);
    FileCopy late = copyOf(entry, "late", 0644);
    FileCopy early = copyOf(entry, "early", 0644);
    bool existed = false;
    int error = 0;
    ASSERT_TRUE(early.createAt(entry, existed, error)) << error;
    EXPECT_FALSE(late.createAt(entry, existed, error));
    EXPECT_TRUE(existed);
    EXPECT_EQ(get(path), "early");
    late.discard();
    EXPECT_EQ(entries(), std::vector<std::string>{"a.err"});
}

// The copy holds the target's directory itself: the lock, and the name it
// was made from, may go before the copy is placed.
TEST_F(Rewrite, ACopyOutlivesTheLockItWasMadeFrom)
{
    const std::string path = root + "/a.err";
    put(path, "old");
    const EntryName target = entryOf(path);
    FileCopy copy;
    {
        LockedFile lock;
        int error = 0;
        ASSERT_EQ(lock.lock(path, 20000, error), LockedFile::locked);
        copy = copyOf(lock.entry(), "new", 0644, lock.copyName());
    }
    int error = 0;
    ASSERT_TRUE(copy.replace(target, error)) << fileErrorText(error);
    EXPECT_EQ(get(path), "new");
    EXPECT_EQ(entries(), std::vector<std::string>{"a.err"});
}

TEST_F(Rewrite, ADiscardedCopyLeavesTheFileAndNoTrace)
{
    const std::string path = root + "/a.err";
    put(path, "old");
    {
        const EntryName entry = entryOf(path);
        FileCopy copy = copyOf(entry, "never used", 0644);
        SyncGroup sync;
        sync.add(copy.descriptor(), path);
        EXPECT_EQ(sync.writeOut(), std::vector<int>{0});
    }
    EXPECT_EQ(get(path), "old");
    EXPECT_EQ(entries(), std::vector<std::string>{"a.err"});
}

// A writer that does not lock cuts the file short while it is copied: the
// copy fails instead of becoming a shorter file.
TEST_F(Rewrite, ACopyOfAFileCutShortMeanwhileFails)
{
    const std::string path = root + "/a.err";
    put(path, "0123456789");
    LockedFile lock;
    int error = 0;
    ASSERT_EQ(lock.lock(path, 20000, error), LockedFile::locked);
    ASSERT_EQ(::truncate(path.c_str(), 4), 0);
    FileCopy copy = copyOf(lock.entry(), "", 0644);
    EXPECT_FALSE(copy.copyFrom(lock.descriptor(), 0, lock.size(), error));
    EXPECT_EQ(error, fileChangedError);
}

// An append in place that the file does not take whole (here past the
// process's file-size limit) is cut back: the file is as it was.
TEST_F(Rewrite, AnAppendInPlaceIsWholeOrNotAtAll)
{
    const std::string path = root + "/a.err", block = root + "/block";
    put(path, std::string(100, 'o'));
    put(block, std::string(50, 'b'));
    const int from = ::open(block.c_str(), O_RDONLY);
    ASSERT_GE(from, 0);
    LockedFile lock;
    int error = 0;
    ASSERT_EQ(lock.lock(path, 20000, error), LockedFile::locked);

    struct rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 120;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool appended = lock.appendInPlace(from, {{0, 10}, {10, 40}}, error);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(appended);
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(get(path), std::string(100, 'o'));

    EXPECT_TRUE(lock.appendInPlace(from, {{0, 10}, {10, 40}}, error)) << error;
    ::close(from);
    EXPECT_EQ(get(path), std::string(100, 'o') + std::string(50, 'b'));
}

// A directory longer than one call takes is opened piece by piece, each
// piece as long as one call takes at most; where "//" falls on a piece's
// end the next piece must not start at the root. The file there is locked,
// and a copy put in its place, through the directory so opened.
TEST_F(Rewrite, ALongPathWithTwoSlashesAtAPieceEndIsRewritten)
{
    struct Case {
        const char* name;
        std::size_t length;  // of the path before `rest`
        const char* rest;
    } cases[] = {
        // The first piece ends at the first of the two slashes.
        {"two slashes at a piece's end", PATH_MAX - 2, "//sub"},
        // A slash just past the longest piece a call takes.
        {"a slash one past the longest piece", PATH_MAX, "/sub"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string deep = root + "/" + std::to_string(n++);
        while (deep.size() < c.length - 1) {
            const std::size_t room = c.length - 1 - deep.size();
            deep += "/" + std::string(std::min<std::size_t>(200, room), 'd');
        }
        ASSERT_EQ(deep.size(), c.length);
        // Its last directory made from its parent: the whole path may be
        // longer than one call takes.
        const std::size_t last = deep.rfind('/');
        fs::create_directories(deep.substr(0, last));
        const int parent = ::open(deep.substr(0, last).c_str(), O_PATH | O_DIRECTORY);
        ASSERT_GE(parent, 0);
        ASSERT_EQ(::mkdirat(parent, deep.c_str() + last + 1, 0755), 0);
        const int top = ::openat(parent, deep.c_str() + last + 1, O_PATH | O_DIRECTORY);
        ::close(parent);
        ASSERT_GE(top, 0);
        ASSERT_EQ(::mkdirat(top, "sub", 0755), 0);
        const int file = ::openat(top, "sub/f.err", O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(file, 0);
        ASSERT_EQ(::write(file, "old", 3), 3);
        ::close(file);

        const std::string path = deep + c.rest + "/f.err";
        LockedFile lock;
        int error = 0;
        ASSERT_EQ(lock.lock(path, 20000, error), LockedFile::locked) << error;
        EXPECT_EQ(lock.size(), 3u);
        FileCopy copy = copyOf(lock.entry(), "old+block", 0644, lock.copyName());
        ASSERT_TRUE(copy.replace(lock.entry(), error)) << error;
        lock.release();

        char bytes[16] = {};
        const int now = ::openat(top, "sub/f.err", O_RDONLY);
        ASSERT_GE(now, 0);
        EXPECT_EQ(::read(now, bytes, sizeof bytes), 9);
        ::close(now);
        ::close(top);
        EXPECT_EQ(std::string(bytes), "old+block");
    }
}

}  // namespace

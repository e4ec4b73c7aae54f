// The write-back keeps the user's layout of the diagnostics files: a
// symbolic link stays a link and the file it names takes the block, a file
// with two names keeps both, a read-only file and its owner are respected,
// what a file carries besides its bytes stays with it, a directory renamed
// under the write-back takes the file's block with it, and names as long as
// the system allows are written back.

#include "e2e_faults.h"
#include "err_scan.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace e2e {
namespace {

class WriteBackLayout : public Faults {
protected:
    // A source with two diagnostics and its diagnostics file at `err`.
    std::string sourceWithErr(const std::string& name, const std::string& err)
    {
        const std::string source = src + "/" + name;
        writeFile(source, lines(5));
        writeErr(err, {{source, 1, 1, 7}, {source, 2, 3, 8}});
        return source;
    }

    static struct stat statOf(const std::string& path, bool follow = true)
    {
        struct stat info = {};
        EXPECT_EQ(follow ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info), 0) << path;
        return info;
    }

    static std::string linkText(const std::string& path)
    {
        char buffer[4096];
        const ssize_t length = ::readlink(path.c_str(), buffer, sizeof buffer);
        return length < 0 ? std::string("<not a link>") : std::string(buffer, std::size_t(length));
    }

    // `before` followed by one block with a record per diagnostic.
    static void expectOneBlockMore(const std::string& now, const std::string& before)
    {
        ASSERT_GT(now.size(), before.size());
        EXPECT_EQ(now.substr(0, before.size()), before);
        const ScannedFile scanned = scanErrFile(now);
        EXPECT_EQ(scanned.blocks, 2);
        int records = 0;
        for (const ScannedRecord& record : scanned.records) records += record.tag == 4;
        EXPECT_EQ(records, 2);
    }

    // No copy of a diagnostics file is left in `directory`.
    static void expectNoCopiesIn(const std::string& directory)
    {
        const QStringList names = QDir(QString::fromStdString(directory))
                                      .entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& name : names)
            EXPECT_FALSE(name.startsWith(".sm-") || name.contains(".sedimark-")) << name.toStdString();
    }
};

// A link, absolute or relative, to a diagnostics file in another directory:
// the link stays as it was, the file it names takes the block.
TEST_F(WriteBackLayout, ASymbolicLinkStaysALinkAndTheFileItNamesTakesTheBlock)
{
    const std::string real = root + "/real";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(real)));
    struct Case {
        const char* name;
        std::string linkTo;
    } cases[] = {{"absolute.c", real + "/absolute.c.err"}, {"relative.c", "../real/relative.c.err"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string target = real + "/" + c.name + ".err";
        const std::string source = sourceWithErr(c.name, target);
        const std::string before = readFile(target);
        ASSERT_EQ(::symlink(c.linkTo.c_str(), errOf(source).c_str()), 0);

        const RunResult run = sedimark(runArgs({source}, {"-updateerr"}));
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(S_ISLNK(statOf(errOf(source), false).st_mode));
        EXPECT_EQ(linkText(errOf(source)), c.linkTo);
        expectOneBlockMore(readFile(target), before);
    }
    expectNoCopiesIn(out);
    expectNoCopiesIn(real);
}

// A file with two names: both still name one file, which has the block.
TEST_F(WriteBackLayout, AFileWithTwoNamesKeepsBothAndTakesTheBlockOnce)
{
    const std::string source = sourceWithErr("a.c", errOf(src + "/a.c"));
    const std::string other = root + "/kept.err";
    ASSERT_EQ(::link(errOf(source).c_str(), other.c_str()), 0);
    const std::string before = readFile(other);

    const RunResult run = sedimark(runArgs({source}, {"-updateerr"}));
    ASSERT_EQ(run.status, 0) << run.err;
    const struct stat named = statOf(errOf(source)), kept = statOf(other);
    EXPECT_EQ(named.st_ino, kept.st_ino);
    EXPECT_EQ(kept.st_nlink, 2u);
    expectOneBlockMore(readFile(other), before);
    expectNoCopiesIn(out);
}

// A file that nobody may write (mode 0444; the test may run as root, whom
// the system lets write anything) is left as it was, byte for byte and mode
// for mode, and named; the run's other file takes its block.
TEST_F(WriteBackLayout, AReadOnlyFileIsLeftAsItWasAndNamed)
{
    const std::string readOnly = sourceWithErr("r.c", errOf(src + "/r.c"));
    const std::string writable = sourceWithErr("w.c", errOf(src + "/w.c"));
    const std::string before = readFile(errOf(writable)), sum = md5sum(errOf(readOnly));
    ASSERT_EQ(::chmod(errOf(readOnly).c_str(), 0444), 0);

    const RunResult run = sedimark(runArgs({readOnly, writable}, {"-updateerr"}));
    EXPECT_EQ(run.status, 18);
    EXPECT_EQ(run.err, "Cannot write error file '" + errOf(readOnly) +
                           "': Permission denied - the file was left as it was.\n");
    EXPECT_EQ(md5sum(errOf(readOnly)), sum);
    EXPECT_EQ(statOf(errOf(readOnly)).st_mode & 07777, 0444u);
    expectOneBlockMore(readFile(errOf(writable)), before);
    EXPECT_EQ(sql("SELECT count(*) FROM RF_FileReg;"), "2\n");
}

// Run as another user, a file that user may write but does not own keeps
// its owner, its group and its mode.
TEST_F(WriteBackLayout, AFileOfAnotherOwnerKeepsItsOwnerGroupAndMode)
{
    const std::vector<std::string> wrapper = asNobody();
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run as another user";
    if (wrapper.empty())
        GTEST_SKIP() << notAsNobody;
    const std::string source = sourceWithErr("o.c", errOf(src + "/o.c"));
    ASSERT_EQ(::chown(errOf(source).c_str(), 0, 0), 0);
    ASSERT_EQ(::chmod(errOf(source).c_str(), 0646), 0);
    const std::string before = readFile(errOf(source));
    QFile::setPermissions(QString::fromStdString(database), QFile::Permissions(0x6666));

    const RunResult run = sedimarkVia(wrapper, runArgs({source}, {"-updateerr"}));
    ASSERT_EQ(run.status, 0) << run.err;
    const struct stat now = statOf(errOf(source));
    EXPECT_EQ(now.st_uid, 0u);
    EXPECT_EQ(now.st_gid, 0u);
    EXPECT_EQ(now.st_mode & 07777, 0646u);
    expectOneBlockMore(readFile(errOf(source)), before);
    expectNoCopiesIn(out);
}

// A file with a user.* attribute and an access list (a named user's entry,
// and a mask wider than the group's own bits), and a file of another owner
// with its set-user-id and set-group-id bits: after the write-back each
// carries the same, as getfacl, getfattr and stat show it, and has its
// block, put in place by a copy.
TEST_F(WriteBackLayout, AFileKeepsItsAttributesAccessListOwnerAndSetIdBits)
{
    if (!QFileInfo::exists("/usr/bin/setfacl") || !QFileInfo::exists("/usr/bin/getfattr") || ::geteuid() != 0)
        GTEST_SKIP() << "needs root and the acl and attr tools";
    const std::string listed = sourceWithErr("acl.c", errOf(src + "/acl.c"));
    const std::string setId = sourceWithErr("setid.c", errOf(src + "/setid.c"));
    int status = 0;
    ASSERT_EQ(::chmod(errOf(listed).c_str(), 0640), 0);
    capture("/usr/bin/setfattr", {"-n", "user.origin", "-v", "analyser", QString::fromStdString(errOf(listed))},
            &status);
    ASSERT_EQ(status, 0);
    capture("/usr/bin/setfacl", {"-m", "u:nobody:r--,m::rw-", QString::fromStdString(errOf(listed))}, &status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(::chown(errOf(setId).c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(errOf(setId).c_str(), 06754), 0);

    // What each file carries, as the system's own tools show it.
    const auto carried = [](const std::string& path) {
        const QString file = QString::fromStdString(path);
        return capture("/usr/bin/getfacl", {"-n", "-p", file}) +
               capture("/usr/bin/getfattr", {"--absolute-names", "-d", "-m", "-", file}) +
               capture("/usr/bin/stat", {"-c", "%A %u %g", file});
    };
    const std::string listedBefore = carried(errOf(listed)), setIdBefore = carried(errOf(setId));
    ASSERT_NE(listedBefore.find("user.origin"), std::string::npos) << listedBefore;
    ASSERT_NE(listedBefore.find("user:65534:r--"), std::string::npos) << listedBefore;
    ASSERT_NE(listedBefore.find("group::r--"), std::string::npos) << listedBefore;
    const std::string before = readFile(errOf(listed));
    const ino_t listedInode = statOf(errOf(listed)).st_ino, setIdInode = statOf(errOf(setId)).st_ino;

    const RunResult run = sedimark(runArgs({listed, setId}, {"-updateerr"}));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(carried(errOf(listed)), listedBefore);
    EXPECT_EQ(carried(errOf(setId)), setIdBefore);
    // Each took its block through a whole copy renamed into place, not by
    // an append in place (which a kill in its middle leaves half done):
    // what they carry can all be given to a copy.
    EXPECT_NE(statOf(errOf(listed)).st_ino, listedInode);
    EXPECT_NE(statOf(errOf(setId)).st_ino, setIdInode);
    expectOneBlockMore(readFile(errOf(listed)), before);
    expectNoCopiesIn(out);
}

// The directory of a file is renamed after the file was locked, and a new
// directory of the old name, holding a file of the same name, put in its
// place (by a hook of this build of the program): the locked file, now in
// the renamed directory, takes the block, and the new file is not touched.
TEST_F(WriteBackLayout, ADirectoryRenamedUnderTheWriteBackTakesTheBlockWithIt)
{
    const std::string swap = root + "/swap";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(swap)));
    const std::string source = sourceWithErr("w.c", swap + "/w.c.err");
    const std::string before = readFile(swap + "/w.c.err");
    program = SEDIMARK_DIRSWAP_BIN;

    const RunResult run = sedimark({"-op", swap, "-updateerr", source});
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(swap + ".moved")));
    EXPECT_EQ(readFile(swap + "/w.c.err"), "decoy");
    expectOneBlockMore(readFile(swap + ".moved/w.c.err"), before);
    expectNoCopiesIn(swap);
    expectNoCopiesIn(swap + ".moved");
}

// A link to nothing: creating the file it names would put a file where the
// user has none. The run ends, names the link and leaves it as it was.
TEST_F(WriteBackLayout, ALinkToNothingEndsTheRunNamedAndIsLeftAsItWas)
{
    const std::string dangling = src + "/d.c", other = sourceWithErr("w.c", errOf(src + "/w.c"));
    writeFile(dangling, lines(3));
    const std::string nowhere = root + "/nowhere/d.c.err";
    ASSERT_EQ(::symlink(nowhere.c_str(), errOf(dangling).c_str()), 0);
    const std::string before = readFile(errOf(other));

    const RunResult run = sedimarkVia({}, runArgs({dangling, other}, {"-updateerr"}), 60000);
    EXPECT_EQ(run.status, 18);
    EXPECT_EQ(run.err, "Cannot write error file '" + errOf(dangling) +
                           "': No such file or directory - the file was left as it was.\n");
    EXPECT_EQ(linkText(errOf(dangling)), nowhere);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(root + "/nowhere")));
    expectOneBlockMore(readFile(errOf(other)), before);
    expectNoCopiesIn(out);
}

// Names as long as the system takes: a last component of 250 bytes, and a
// path of nearly PATH_MAX bytes (reached one directory at a time).
TEST_F(WriteBackLayout, TheLongestNamesTheSystemTakesAreWrittenBack)
{
    std::string deep = root + "/deep";
    while (deep.size() < 4096 - 200) deep += "/" + std::string(std::min<std::size_t>(200, 4096 - 200 - deep.size()), 'd');
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(deep)));
    struct Case {
        std::string directory;
        std::string source;
    } cases[] = {
        {out, std::string(246, 'n') + ".c"},                            // 250 bytes with ".err"
        {deep, std::string(4094 - deep.size() - 1 - 4 - 2, 'p') + ".c"},  // the path: 4094 bytes
    };
    for (const Case& c : cases) {
        const std::string err = c.directory + "/" + c.source + ".err";
        SCOPED_TRACE(std::to_string(c.source.size() + 4) + "-byte name, " + std::to_string(err.size()) +
                     "-byte path");
        const std::string source = sourceWithErr(c.source, err);
        const std::string before = readFile(err);
        const RunResult run = sedimark({"-op", c.directory, "-updateerr", source});
        ASSERT_EQ(run.status, 0) << run.err;
        expectOneBlockMore(readFile(err), before);
        expectNoCopiesIn(c.directory);
    }
}

}  // namespace
}  // namespace e2e

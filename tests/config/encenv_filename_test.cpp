// File identities, absolute paths and the encoding-safe file utilities.

#include "config/files/FileUtils.h"
#include "config/files/U_Filename.h"
#include "encenv_test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <map>
#include <set>
#include <string>

using namespace encenv_test;

namespace {
// Runs each test inside a fresh temporary working directory.
class EncenvFilenameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_oldCwd = QDir::currentPath();
        m_root = m_dir.path().toStdString();
        ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
        // The working directory as the system reads it (symbolic links in
        // the temporary directory's path resolved).
        m_cwd = pathCurrentDirectory();
        ASSERT_TRUE(QDir().mkdir("sub"));
        writeFile("sub/a.c", "x");
    }
    void TearDown() override { QDir::setCurrent(m_oldCwd); }

    CleanProductState m_state;
    QTemporaryDir m_dir;
    QString m_oldCwd;
    std::string m_root;
    std::string m_cwd;
};
} // namespace

TEST_F(EncenvFilenameTest, FullPathOfRelativeAndBackslashedNames)
{
    struct Case {
        const char* named;
        std::string full;
        std::string given;
    };
    const Case cases[] = {
        {"./sub/../a.c", m_cwd + "/a.c", "./sub/../a.c"},
        {"sub\\a.c", m_cwd + "/sub/a.c", "sub/a.c"},
        {"a.c", m_cwd + "/a.c", "a.c"},                       // bare name, need not exist
        {"sub", m_cwd + "/sub", "sub"},                       // bare name of a directory
        {"sub/", m_cwd + "/sub", "sub/"},                     // a directory with a trailing slash
        {"sub/missing.c", m_cwd + "/sub/missing.c", "sub/missing.c"},
        {"no/such/dir/a.c", "no/such/dir/a.c", "no/such/dir/a.c"}, // directory missing: unchanged
        {"no\\such\\a.c", "no/such/a.c", "no/such/a.c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        const U_Filename file = makeFileIdentity(c.named);
        EXPECT_EQ(file.fullPath(), c.full);
        EXPECT_EQ(file.givenPath(), c.given);
        EXPECT_EQ(filenameForOutput(true, file), c.full);
        EXPECT_EQ(filenameForOutput(false, file), c.given);
    }
}

TEST_F(EncenvFilenameTest, AbsolutePathsAreCollapsedWithoutResolvingLinks)
{
    ASSERT_TRUE(QDir().mkdir("real"));
    ASSERT_TRUE(QFile::link(QString::fromStdString(m_cwd + "/real"), "link"));
    EXPECT_EQ(fullPath(m_cwd + "/link/./x.c"), m_cwd + "/link/x.c");
    EXPECT_EQ(fullPath(m_cwd + "//sub//a.c"), m_cwd + "/sub/a.c");
    EXPECT_EQ(fullPath("/"), "/");
    // A long path: no fixed-size buffer may cut it.
    std::string deep = "sub";
    for (int i = 0; i < 40; ++i) deep += "/dir_with_a_rather_long_name_" + std::to_string(i);
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(deep)));
    EXPECT_EQ(fullPath(deep + "/f.c"), m_cwd + "/" + deep + "/f.c");
    EXPECT_GT(fullPath(deep + "/f.c").size(), 1000u);
}

TEST_F(EncenvFilenameTest, IdentityIgnoresAsciiCaseAndKeepsTheFirstSpelling)
{
    const U_Filename first("/Case/Src/A.c", "Src/A.c");
    const U_Filename second("/case/src/a.C", "src/a.C");
    const U_Filename other("/case/src/b.c", "src/b.c");
    EXPECT_TRUE(first == second);
    EXPECT_FALSE(first < second || second < first);
    EXPECT_TRUE(first != other);
    EXPECT_EQ(second.fullPath(), "/Case/Src/A.c");  // interned first
    EXPECT_EQ(second.givenPath(), "Src/A.c");
    // Maps keyed by files treat the two spellings as one key.
    std::map<U_Filename, int> files;
    files[first] = 1;
    files[second] = 2;
    files[other] = 3;
    EXPECT_EQ(files.size(), 2u);
    EXPECT_EQ(files[first], 2);
    // Bytes of 128 and above are not folded.
    EXPECT_FALSE(U_Filename("/\xC4.c", "x") == U_Filename("/\xE4.c", "x"));
    // Different spellings of one path are one file.
    EXPECT_TRUE(makeFileIdentity("./sub/a.c") == makeFileIdentity("sub\\a.c"));
    EXPECT_TRUE(makeFileIdentity("sub/../sub/a.c") == makeFileIdentity(m_cwd + "/SUB/A.c"));
}

TEST_F(EncenvFilenameTest, DefaultFilenameIsEmpty)
{
    const U_Filename empty;
    EXPECT_FALSE(empty.isSet());
    EXPECT_EQ(empty.fullPath(), "");
    EXPECT_TRUE(empty == U_Filename());
    EXPECT_FALSE(empty == U_Filename("", ""));  // the interned empty string is an entry
}

TEST_F(EncenvFilenameTest, FileTests)
{
    EXPECT_TRUE(fileExists("sub"));
    EXPECT_TRUE(isDirectory("sub"));
    EXPECT_FALSE(isRegularFile("sub"));
    EXPECT_FALSE(isReadableFile("sub"));  // a directory is not a readable file
    EXPECT_TRUE(fileExists("sub/a.c"));
    EXPECT_TRUE(isRegularFile("sub/a.c"));
    EXPECT_TRUE(isReadableFile("sub/a.c"));
    EXPECT_FALSE(isDirectory("sub/a.c"));
    EXPECT_FALSE(fileExists("nothing"));
    EXPECT_FALSE(isReadableFile("nothing"));
}

TEST_F(EncenvFilenameTest, PathWrappersGiveTheByteLevelResults)
{
    EXPECT_EQ(dirName("a/b"), "a");
    EXPECT_EQ(baseName("a/b.c/"), "b.c");
    EXPECT_EQ(stemName("dir/prog.exe"), "prog");
    EXPECT_EQ(addExtension("a", "err"), "a.err");
    EXPECT_EQ(joinPath("./", "f"), "f");
    EXPECT_EQ(normalizeFilename("C:\\dir\\a.c"), "C:/dir/a.c");
    EXPECT_TRUE(hasPathPrefix("c:/a", "C:/ab"));
    EXPECT_TRUE(filenameLess("zz", "aaa"));
    EXPECT_EQ(nativeSlashes("a/b/c"), "a/b/c");  // '/' is the native separator here
}

TEST_F(EncenvFilenameTest, TemporaryNamesAreFreshExclusiveFilesInTheDirectory)
{
    const std::string prefix = "odl" + std::to_string(processId());
    std::set<std::string> names;
    for (int i = 0; i < 5; ++i) {
        const std::string name = tempFileName(m_root);
        ASSERT_FALSE(name.empty());
        EXPECT_EQ(dirName(name), m_root);
        EXPECT_EQ(baseName(name).compare(0, prefix.size(), prefix), 0) << name;
        EXPECT_TRUE(isRegularFile(name));  // created, so nobody else can take the name
        EXPECT_EQ(QFile::permissions(QString::fromStdString(name)) & (QFile::ReadOther | QFile::WriteOther |
                                                                        QFile::ReadGroup | QFile::WriteGroup),
                  QFileDevice::Permissions());
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 5u);
    EXPECT_EQ(tempFileName(m_root + "/missing"), "");

    // The usability probe leaves nothing behind.
    const auto countFiles = [&] { return QDir(m_dir.path()).entryList(QDir::Files).size(); };
    const int before = countFiles();
    EXPECT_TRUE(isUsableTempDir(m_root));
    EXPECT_EQ(countFiles(), before);
    EXPECT_FALSE(isUsableTempDir(m_root + "/missing"));
    EXPECT_FALSE(isUsableTempDir(m_root + "/sub/a.c"));
}

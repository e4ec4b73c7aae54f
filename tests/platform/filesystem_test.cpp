#include "platform/FileSystem.h"
#include "platform/ProcessLimits.h"
#include "temp_dir_fixture.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Each test runs in its own directory, as its working directory.
class TempDir : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        if (HasFatalFailure()) return;
        saved = fs::current_path();
        fs::current_path(root);
    }
    void TearDown() override
    {
        if (!saved.empty()) fs::current_path(saved);
        TempDirTest::TearDown();
    }
    static void touch(const std::string& path) { std::ofstream(path) << "x"; }

    fs::path saved;
};

TEST_F(TempDir, FullPathIsLexical)
{
    fs::create_directory("sub");
    const struct {
        const char* in;
        std::string out;
    } cases[] = {
        {"a.c", root + "/a.c"},
        {"./sub/../a.c", root + "/a.c"},
        {"sub//x/./y", root + "/sub/x/y"},
        {"/../..", "/"},
        {"/a/b/../../c", "/c"},
        {"nosuch/../q", root + "/q"}, // nothing needs to exist
    };
    for (const auto& c : cases) {
        std::string result;
        ASSERT_TRUE(lexicalFullPath(c.in, result));
        EXPECT_EQ(result, c.out) << c.in;
    }
}

TEST_F(TempDir, FullPathHasNoLengthLimit)
{
    std::string deep;
    for (int i = 0; i < 40; ++i) deep += "directory_name_of_some_length_" + std::to_string(i) + "/";
    fs::create_directories(deep);
    std::string result;
    ASSERT_TRUE(lexicalFullPath(deep + "f.c", result));
    EXPECT_EQ(result, root + "/" + deep + "f.c");
    fs::current_path(deep);
    EXPECT_EQ(pathCurrentDirectory(), root + "/" + deep.substr(0, deep.size() - 1));
}

TEST_F(TempDir, CanonicalPath)
{
    fs::create_directory("d");
    touch("d/f.c");
    EXPECT_EQ(canonicalPath("d"), root + "/d");
    EXPECT_EQ(canonicalPath("d/f.c"), root + "/d/f.c");
    EXPECT_EQ(canonicalPath("d/missing.c"), root + "/d/missing.c");
    EXPECT_EQ(canonicalPath("no/such/dir/a.c"), "no/such/dir/a.c");
    // A bare name lies in the current directory, existing or not.
    EXPECT_EQ(canonicalPath("f.c"), root + "/f.c");
    EXPECT_EQ(canonicalPath("./d/../d/f.c"), root + "/d/f.c");
    EXPECT_EQ(canonicalPath(root + "/d/f.c"), root + "/d/f.c");
}

TEST_F(TempDir, UnreadableWorkingDirectory)
{
    // A working directory that was removed cannot be read: the current
    // directory is then ".", and a relative path has no full form.
    fs::create_directory("gone");
    fs::current_path("gone");
    fs::remove(root + "/gone");
    EXPECT_EQ(pathCurrentDirectory(), ".");
    std::string result = "unchanged";
    EXPECT_FALSE(lexicalFullPath("rel", result));
    std::string absolute;
    EXPECT_TRUE(lexicalFullPath("/x/./y", absolute));
    EXPECT_EQ(absolute, "/x/y");
    EXPECT_EQ(canonicalPath("rel/a.c"), "rel/a.c");
    EXPECT_EQ(canonicalPath("a.c"), "a.c");
    EXPECT_EQ(canonicalPath("."), ".");
    fs::current_path(root);
}

TEST_F(TempDir, FileTests)
{
    fs::create_directory("d");
    touch("f");
    EXPECT_TRUE(pathExists("d"));
    EXPECT_TRUE(pathIsDirectory("d"));
    EXPECT_FALSE(pathIsRegularFile("d"));
    EXPECT_TRUE(pathIsRegularFile("f"));
    EXPECT_TRUE(pathIsReadable("f"));
    EXPECT_FALSE(pathExists("none"));
    EXPECT_FALSE(pathIsDirectory("none"));
}

TEST_F(TempDir, FindInPathList)
{
    fs::create_directory("a");
    fs::create_directory("b");
    touch("b/tool");
    touch("tool");
    fs::create_directory("a/dironly");
    EXPECT_EQ(findInPathList("a;b", "tool"), "b/tool");
    EXPECT_EQ(findInPathList("a;", "tool"), "");
    EXPECT_EQ(findInPathList(";", "tool"), "tool");
    EXPECT_EQ(findInPathList("", "tool"), "");
    EXPECT_EQ(findInPathList("a", "dironly"), ""); // a directory is not a match
    EXPECT_EQ(findInPathList(nullptr, "tool"), "");
    // An empty segment in the middle stands for the current directory and is
    // searched in its place; a trailing ';' adds none.
    EXPECT_EQ(findInPathList("a;;b", "tool"), "tool");
    EXPECT_EQ(findInPathList("a;b;", "tool"), "b/tool");
    EXPECT_EQ(findInPathList("./;b", "tool"), "tool");
    // Segments are not trimmed: " b" is another directory than "b".
    EXPECT_EQ(findInPathList("a; b", "tool"), "");
    EXPECT_EQ(findInPathList(";;", "none"), "");
}

TEST(Process, ExecutableAndEnvironment)
{
    std::string path;
    std::string directory;
    ASSERT_TRUE(executablePath(path));
    ASSERT_TRUE(executableDir(directory));
    EXPECT_EQ(path.substr(0, 1), "/");
    EXPECT_EQ(directory, path.substr(0, path.rfind('/')));
    ASSERT_TRUE(setEnv("SEDIMARK_TEST_VAR", "v1"));
    EXPECT_STREQ(getEnv("SEDIMARK_TEST_VAR"), "v1");
    ASSERT_TRUE(setEnv("SEDIMARK_TEST_VAR", nullptr));
    EXPECT_EQ(getEnv("SEDIMARK_TEST_VAR"), nullptr);
    EXPECT_EQ(processId(), static_cast<int>(getpid()));
}

// The descriptors the process may still open, counted under its limit. With
// none left the open descriptors cannot be listed either: that unknown count
// is none, never the "no limit" answer (the write-back and the work ahead
// then use one thread, or none, and fewer files at once).
TEST(Process, FreeDescriptorsAreCountedAndNoneLeftIsNone)
{
    // Descriptors open above the limit (inherited ones) count as open too:
    // with spare ones, up to that many.
    for (const int spare : {0, 16}) {
        SCOPED_TRACE(std::to_string(spare) + " spare");
        // The limit that leaves exactly `spare` descriptor numbers free.
        int limit = 0;
        for (int unused = 0;; ++limit)
            if (::fcntl(limit, F_GETFD) == -1 && errno == EBADF && unused++ == spare)
                break;
        struct rlimit saved {}, lowered {};
        ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
        lowered = saved;
        lowered.rlim_cur = rlim_t(limit);
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
        const std::size_t free = freeDescriptorCount();
        ::setrlimit(RLIMIT_NOFILE, &saved);
        EXPECT_LE(free, std::size_t(spare));
        EXPECT_EQ(free > 0, spare > 0) << free;
    }
}

} // namespace

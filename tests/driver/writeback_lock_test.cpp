// The write-back's wait for a lock held elsewhere, bounded by its
// parameter: a bound of 0 waits not at all, so a busy file is tried once and
// named, never tried again and again.

#include "diagnostics/M_InputTarn.h"
#include "diagnostics/M_Output.h"
#include "driver/log/DriverLog.h"
#include "driver/suppress/SuppressionWriteBack.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string bytesOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(WriteBackLock, AWaitOfNoneNamesABusyFileOnceAndWritesTheOthers)
{
    char pattern[] = "/tmp/sedimark-lockwait-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string root = pattern;
    std::vector<std::string> files;
    for (int i = 0; i < 3; ++i) {
        files.push_back(root + "/f" + std::to_string(i) + ".c.err");
        openErrorFile(files.back());
        closeOutput();
    }
    const std::string before = bytesOf(files[1]);
    // Held by another open of the file: flock locks of two opens conflict
    // within one process too.
    const int holder = ::open(files[1].c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);

    std::ostringstream logged;
    DriverLog log(logged);
    {
        SuppressionWriteBack writeBack(log, 0);
        writeBack.open(root);
        for (const std::string& path : files) {
            const U_RefPtr<M_InputTarn> read = readErrorFilePath(path);
            ASSERT_TRUE(read) << path;
            writeBack.end(writeBack.begin(path), read->format());
        }
        writeBack.finish();
        testing::internal::CaptureStderr();
        EXPECT_FALSE(writeBack.apply());
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "Cannot write error file '" + files[1] +
                      "': still locked by another process - the file was left as it was.\n");
    }
    ::close(holder);
    EXPECT_EQ(bytesOf(files[1]), before);
    for (const std::string& path : {files[0], files[2]}) EXPECT_GT(bytesOf(path).size(), before.size()) << path;
    fs::remove_all(root);
}

}  // namespace

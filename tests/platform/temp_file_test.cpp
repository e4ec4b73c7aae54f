// Nameless temporary files: made in the directory asked for, never seen in
// it, read back from their start (in text mode with CR LF read as LF), and
// freed with their last descriptor.

#include "platform/TempFile.h"
#include "platform/TextFile.h"
#include "temp_dir_fixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Adds two checks on the test's directory: whether it shows any entry, and how many of this
// process's descriptors point into it.
class TempFileTest : public TempDirTest {
protected:
    bool empty() const { return fs::is_empty(root); }
    // Descriptors of this process open on a file of the directory.
    int openHere() const
    {
        int count = 0;
        // Each entry of /proc/self/fd is a link to the open file; a link that cannot be read is
        // skipped, and one whose target begins with root and a slash is counted.
        for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
            std::error_code error;
            const std::string target = fs::read_symlink(fd.path(), error).string();
            count += !error && target.rfind(root + "/", 0) == 0;
        }
        return count;
    }
};

TEST_F(TempFileTest, ACopyIsWrittenAndReadBackWithoutEverHavingAName)
{
    for (const bool text : {false, true}) {
        SCOPED_TRACE(text ? "text" : "raw");
        std::FILE* writer = nullptr;
        int descriptor = -1;
        int error = 0;
        // The writer stream and the returned descriptor give two descriptors on the file, while
        // the directory stays empty.
        ASSERT_TRUE(openAnonymousTempCopy(root, "odl", writer, descriptor, error)) << error;
        EXPECT_TRUE(empty());
        EXPECT_EQ(openHere(), 2);
        // CR LF pairs mixed with a lone CR: text mode turns only the pairs into LF.
        const std::string bytes = "-op out\r\na.c\rb.c\r\n";
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), writer), bytes.size());
        // Closing the writer leaves the file alive through the descriptor, which is read again
        // from its start.
        ASSERT_EQ(std::fclose(writer), 0);

        std::FILE* reader = nullptr;
        ASSERT_TRUE(openDescriptorFromStart(descriptor, text, reader, error)) << error;
        std::string read;
        for (int c; (c = std::fgetc(reader)) != EOF;) read += static_cast<char>(c);
        EXPECT_EQ(read, text ? "-op out\na.c\rb.c\n" : bytes);
        EXPECT_TRUE(empty());
        std::fclose(reader);
        EXPECT_EQ(openHere(), 0);
    }
}

TEST_F(TempFileTest, ADirectoryThatCannotHoldTheFileFailsWithItsReason)
{
    // Set to 7 beforehand so the check below shows that a failure writes -1 into it.
    int descriptor = 7;
    int error = 0;
    EXPECT_FALSE(openAnonymousTempFile(root + "/missing", "odl", descriptor, error));
    EXPECT_EQ(descriptor, -1);
    EXPECT_EQ(error, ENOENT);
    std::FILE* writer = nullptr;
    // An existing regular file given as the directory; only a nonzero error is required.
    const std::string file = root + "/file";
    std::fclose(std::fopen(file.c_str(), "w"));
    EXPECT_FALSE(openAnonymousTempCopy(file, "odl", writer, descriptor, error));
    EXPECT_EQ(writer, nullptr);
    EXPECT_EQ(descriptor, -1);
    EXPECT_NE(error, 0);
    EXPECT_EQ(openHere(), 0);
}

}  // namespace

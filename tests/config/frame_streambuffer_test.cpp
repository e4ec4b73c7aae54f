// The argument stream over a stack of sources: every word one line, file
// sources read lazily, pushed files read next, recursion refused.

#include "config/sources/ArgumentSources.h"
#include "config/sources/C_CmdArgStreamBuffer.h"
#include "config/errors/ConfigurationErrors.h"
#include "config/product/C_Product.h"
#include "config/configfile/ConfigFileReader.h"
#include "config/files/TranslatedFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <fstream>
#include <istream>
#include <string>
#include <vector>

namespace {

// Each test gets its own temporary directory; file writes the exact bytes and returns the full
// path to hand to the sources.
class FrameStreamBufferTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        dir = m_dir.path().toStdString();
    }

    std::string file(const std::string& name, const std::string& bytes)
    {
        std::string path = dir + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    std::string dir;
    C_Product product{"KVCPP"};

private:
    QTemporaryDir m_dir;
};

} // namespace

// The last source pushed is read first. The empty name, the directory and the missing file give no
// words and no error, the quoted rc word keeps its spaces on one line, and the command line comes
// last.
TEST_F(FrameStreamBufferTest, ServesEveryWordAsOneLineTopSourceFirst)
{
    C_ArgSourceStack stack;
    stack.push(new C_ArgvSource(product, std::vector<std::string>{"cmd1", "a-very-long-command-line-word"}));
    stack.push(new C_FileSource(product, file("rc", "rc1 'r c 2'\n"), eceNone, dir));
    stack.push(new C_FileSource(product, std::string(), eceNone, dir));        // no rc file: no words
    stack.push(new C_FileSource(product, dir, eceNone, dir));                  // a directory: no words
    stack.push(new C_FileSource(product, dir + "/missing", eceNone, dir));
    C_CmdArgStreamBuffer buffer(product, &stack, eceNone, dir);
    std::istream stream(&buffer);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(stream, line)) lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"rc1", "r c 2", "cmd1", "a-very-long-command-line-word"}));
}

TEST_F(FrameStreamBufferTest, PushedFileIsReadBeforeTheRestAndPutBackWorks)
{
    std::string via = file("x.via", "v1 v2\n");
    C_ArgSourceStack stack;
    stack.push(new C_ArgvSource(product, std::vector<std::string>{"first", "-via", "last"}));
    C_CmdArgStreamBuffer buffer(product, &stack, eceNone, dir);
    std::istream stream(&buffer);
    std::string line;
    ASSERT_TRUE(std::getline(stream, line));
    EXPECT_EQ(line, "first");
    // Characters read can be put back, also across a refill of the buffer.
    EXPECT_EQ(stream.get(), '-');
    EXPECT_EQ(stream.get(), 'v');
    // Two ungets step back over v and -, so the next line is -via whole.
    EXPECT_TRUE(stream.unget());
    EXPECT_TRUE(stream.unget());
    ASSERT_TRUE(std::getline(stream, line));
    EXPECT_EQ(line, "-via");
    // Pushed while last is still unread on the command line, so the via words come first.
    buffer.pushFile(via);
    std::vector<std::string> rest;
    while (std::getline(stream, line)) rest.push_back(line);
    EXPECT_EQ(rest, (std::vector<std::string>{"v1", "v2", "last"}));
}

// A file still being read cannot be pushed again, even under another spelling. The error names it
// as given and carries no exit status, and reading then goes on.
TEST_F(FrameStreamBufferTest, PushingAFileStillBeingReadIsRefused)
{
    std::string a = file("a.via", "a1 a2\n");
    C_ArgSourceStack stack;
    C_CmdArgStreamBuffer buffer(product, &stack, eceNone, dir);
    std::istream stream(&buffer);
    buffer.pushFile(a);
    std::string line;
    ASSERT_TRUE(std::getline(stream, line));
    EXPECT_EQ(line, "a1");
    try {
        // dir/./a.via is the same file as a, so the check compares files, not spelled names.
        buffer.pushFile(dir + "/./a.via");
        FAIL() << "no error";
    } catch (const C_ConfigurationException& error) {
        EXPECT_EQ(std::string(error.what()), "\nERROR: Recursive via or list file: " + dir + "/./a.via\n\n");
        EXPECT_FALSE(error.hasExitStatus());
    }
    ASSERT_TRUE(std::getline(stream, line));
    EXPECT_EQ(line, "a2");
    // Once exhausted, the file may be named again.
    EXPECT_FALSE(std::getline(stream, line));
    // getline set eof and fail, so without clear the next read would fail at once.
    stream.clear();
    buffer.pushFile(a);
    ASSERT_TRUE(std::getline(stream, line));
    EXPECT_EQ(line, "a1");
}

// readConfigFile keeps the file open at the options section, so only cfg1 and cfg2 become words
// and the messages line does not. The empty counted pointer gives no words.
TEST_F(FrameStreamBufferTest, RestOfTheConfigurationFileIsReadFromItsPosition)
{
    file("kvcpp.cfg", "#messages\nm1\n#options\ncfg1 cfg2\n");
    U_CountedPtr<TranslatedFile> rest =
        readConfigFile(eceNone, dir, (dir + "\\").c_str(), "kvcpp", configSectionTableKVCPP(), true);
    ASSERT_TRUE(rest.isSet());
    C_ArgSourceStack stack;
    stack.push(new C_ArgvSource(product, std::vector<std::string>{"cmd"}));
    stack.push(new C_FileSource(product, rest));
    stack.push(new C_FileSource(product, U_CountedPtr<TranslatedFile>()));
    C_CmdArgStreamBuffer buffer(product, &stack, eceNone, dir);
    std::istream stream(&buffer);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(stream, line)) lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"cfg1", "cfg2", "cmd"}));
    // The test's counted pointer keeps the object alive after the stack drops its source, so
    // file() can still be asked.
    EXPECT_EQ(rest->file(), nullptr);  // closed when its source was removed
}

TEST_F(FrameStreamBufferTest, ConfigurationFileThatCannotBeOpenedIsReported)
{
    // An absent name and a directory named adir.cfg give the same stderr text and an unset
    // pointer; the name gets .cfg appended.
    for (const std::string& name : {std::string("absent"), std::string("adir")}) {
        if (name == "adir") {
            ASSERT_TRUE(QDir(QString::fromStdString(dir)).mkdir("adir.cfg"));
        }
        testing::internal::CaptureStderr();
        U_CountedPtr<TranslatedFile> rest =
            readConfigFile(eceNone, dir, dir.c_str(), name.c_str(), configSectionTableKVCPP(), true);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "\nERROR: Unable to open configuration file " + dir + "/" + name + ".cfg\n\n");
        EXPECT_FALSE(rest.isSet());
    }
}

// Parsing a command line over its sources: the rest of the configuration
// file, then the rc file, then the command-line words.

#include "options_support.h"

#include "config/commandline/CommandLineFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

using namespace options_test;

namespace {

class ParseTest : public ::testing::Test {
protected:
    // Points HOME at a fresh directory and clears KVCPPRCPATH and KVCPPTEMPFILES before writing
    // the two files that the parse reads.
    void SetUp() override
    {
        C_CmdArgs::resetCurrent();
        for (const char* name : {"HOME", "TMP"}) {
            const char* value = getEnv(name);
            // An optional tells an unset variable from an empty one, so TearDown can unset it
            // again.
            saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        home = environment.dir() / "home";
        std::filesystem::create_directories(home);
        setEnv("HOME", home.string().c_str());
        setEnv("KVCPPRCPATH", nullptr);
        setEnv("KVCPPTEMPFILES", nullptr);
        setEnv("TMP", environment.dir().string().c_str());
        // Only the part after "#options" is read as arguments; it echoes "cfg" and sets nomsg 1
        // and tabstop 2.
        std::ofstream(environment.dir() / "kvcpp.cfg") << "#help\nsome help\n#options\n-echo cfg -nomsg 1 -tab 2\n";
        // The rc file refers to $HOME, which is substituted with the test's home directory.
        std::ofstream(home / ".kvcpprc") << "-echo rc -nomsg 2\n-tab 3 -i $HOME/inc\n";
    }
    void TearDown() override
    {
        C_CmdArgs::resetCurrent();
        // A null value unsets the variable.
        for (const auto& variable : saved)
            setEnv(variable.first, variable.second ? variable.second->c_str() : nullptr);
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> saved;

    ProductEnvironment environment;
    std::filesystem::path home;
};

TEST_F(ParseTest, ReadsConfigurationRestThenRcFileThenCommandLine)
{
    char w0[] = "-echo";
    char w1[] = "cmd";
    char w2[] = "-nomsg3";
    char w3[] = "x.c";
    char w4[] = "-cmaf";
    char w5[] = "cross.c";
    char* words[] = {w0, w1, w2, w3, w4, w5};
    U_RefPtr<C_CmdArgs> cmdArgs(new C_CmdArgs("KVCPP", 6, words));
    RecordingHandler handler;
    Capture out(std::cout);
    // The sources are read in the order configuration rest, rc file, command line. nomsg gathers
    // 1, 2 and 3 into "1-3", and the rc file's tabstop 3 replaces the configuration's 2, because
    // the command line gives none.
    cmdArgs->parse(&handler);
    EXPECT_EQ(out.text(), "cfg\nrc\ncmd\n");
    EXPECT_TRUE(cmdArgs->valid());
    EXPECT_TRUE(cmdArgs->sourcesLoaded());
    EXPECT_EQ(cmdArgs->options()->nomsg().asText(), "1-3");
    EXPECT_EQ(cmdArgs->options()->tabstop().value(), 3);
    ASSERT_EQ(cmdArgs->options()->i().values().size(), 1u);
    EXPECT_EQ(cmdArgs->options()->i().values()[0].givenPath(), home.string() + "/inc");
    EXPECT_EQ(handler.words, (std::vector<std::string>{"x.c"}));
    // The cross-module analysis file counts as named on the command line.
    EXPECT_EQ(commandLineFileSet().count(makeFileIdentity("cross.c").fullPathString()), 1u);

    // A second parse reads nothing.
    cmdArgs->parse(&handler);
    // The second parse printed nothing and added no words or numbers.
    EXPECT_EQ(out.text(), "cfg\nrc\ncmd\n");
    EXPECT_EQ(handler.words.size(), 1u);
    EXPECT_EQ(cmdArgs->options()->nomsg().asText(), "1-3");
}

TEST_F(ParseTest, EmptyCrossModuleFileAddsNothing)
{
    // The value after "=" is empty, which still marks the option as given.
    char w0[] = "-cmaf=";
    char* words[] = {w0};
    U_RefPtr<C_CmdArgs> cmdArgs(new C_CmdArgs("KVCPP", 1, words));
    Capture out(std::cout);
    cmdArgs->parse(nullptr);
    EXPECT_TRUE(cmdArgs->options()->crossmoduleanalysisfile().given());
    EXPECT_TRUE(commandLineFileSet().empty());
}

} // namespace

// The command-line object: construction per product, the process-wide
// current copy and the accessors that read it, and the final check.

#include "options_support.h"
#include "tests/param_names.h"

#include "config/errors/ConfigurationErrors.h"
#include "config/sources/ArgumentSources.h"
#include "config/options/CompareNoCase.h"
#include "core/U_Exception.h"

#include <gtest/gtest.h>

using namespace options_test;

namespace {

class CmdArgsTest : public ::testing::Test {
protected:
    // The current copy is process-wide, so it is cleared before and after each test to keep tests
    // from seeing each other's command line.
    void SetUp() override { C_CmdArgs::resetCurrent(); }
    void TearDown() override { C_CmdArgs::resetCurrent(); }
    ProductEnvironment environment;
};

TEST_F(CmdArgsTest, KnownProductGetsOptionsAndWords)
{
    char a[] = "-tab";
    char b[] = "4";
    char* words[] = {a, b};
    // A known product name gives a table row and options; the words are kept, but valid() stays
    // false until a parse.
    U_RefPtr<C_CmdArgs> cmdArgs(new C_CmdArgs("kvcp+", 2, words));
    EXPECT_TRUE(cmdArgs->product().known());
    EXPECT_EQ(cmdArgs->product().row(), 0);
    ASSERT_NE(cmdArgs->options(), nullptr);
    EXPECT_EQ(cmdArgs->words(), (std::vector<std::string>{"-tab", "4"}));
    EXPECT_FALSE(cmdArgs->valid());
    // addArgument appends to the stored words, taking them from two to three.
    cmdArgs->addArgument("x.c");
    EXPECT_EQ(cmdArgs->words().size(), 3u);
}

TEST_F(CmdArgsTest, UnknownProductHasNoOptionsAndNoWords)
{
    char a[] = "-tab";
    char* words[] = {a};
    // An unknown product name gets no options, and its words are dropped.
    U_RefPtr<C_CmdArgs> cmdArgs(new C_CmdArgs("KVCPPX", 1, words));
    EXPECT_FALSE(cmdArgs->product().known());
    EXPECT_EQ(cmdArgs->options(), nullptr);
    EXPECT_TRUE(cmdArgs->words().empty());
    // The copy constructor keeps the null options rather than building a set.
    U_RefPtr<C_CmdArgs> copy(new C_CmdArgs(*cmdArgs));
    EXPECT_EQ(copy->options(), nullptr);

    RecordingHandler handler;
    Capture err(std::cerr);
    try {
        // The exception thrown for an unknown product carries an empty text; its message goes to
        // standard error instead, as the check below shows.
        cmdArgs->check(&handler, true);
        FAIL() << "no error raised";
    } catch (const C_ConfigurationException& error) {
        EXPECT_STREQ(error.what(), "");
    }
    EXPECT_EQ(err.text(), "\n\nERROR: This executable must not be renamed!\n\n");
}

TEST_F(CmdArgsTest, CurrentIsAnIndependentCopy)
{
    // Before makeCurrent there is no current copy, and the option accessors throw an assertion
    // error.
    EXPECT_EQ(C_CmdArgs::current(), nullptr);
    EXPECT_THROW(option_version(), U_AssertException);
    // Built with the product name only, with no words; all options come from the stream below.
    U_RefPtr<C_CmdArgs> cmdArgs(new C_CmdArgs("KVJ"));
    std::istringstream stream(asLines({"-ver", "-tab", "2", "-patchfile", "p.xml"}));
    cmdArgs->parseStream(stream, nullptr);
    EXPECT_TRUE(cmdArgs->parsed());
    EXPECT_TRUE(cmdArgs->valid());
    // makeCurrent stores a separate copy: both the object and its option set differ from the
    // parsed ones.
    cmdArgs->makeCurrent();
    ASSERT_NE(C_CmdArgs::current(), nullptr);
    EXPECT_NE(C_CmdArgs::current(), cmdArgs.get());
    EXPECT_NE(C_CmdArgs::current()->options(), cmdArgs->options());
    // The current copy's product selects row 3 of the product table.
    EXPECT_EQ(selectedProductRow(), 3);
    EXPECT_TRUE(option_version().value());
    EXPECT_TRUE(option_version().given());
    EXPECT_EQ(option_tabstop().value(), 2);
    EXPECT_EQ(option_kpr().name(), "k+r");
    EXPECT_EQ(option_patchfile().values().size(), 1u);
    // Later changes to the parsed object do not reach the current copy.
    cmdArgs->options()->tabstop().forget();
    EXPECT_EQ(option_tabstop().value(), 2);
    // The copy's forget option has no owner: a copy is only read.
    EXPECT_EQ(option_forgetall().owner(), nullptr);
}

TEST_F(CmdArgsTest, ParseStreamRestoresTheSelectedRow)
{
    // A row set before parsing must survive both a good parse and a parse that throws.
    setSelectedProductRow(2);
    U_RefPtr<C_CmdArgs> cmdArgs(new C_CmdArgs("KVC"));
    std::istringstream good("-tab\n3\n");
    cmdArgs->parseStream(good, nullptr);
    EXPECT_EQ(selectedProductRow(), 2);
    std::istringstream bad("-eica\n-zz\n");
    // -eica turns unknown arguments into errors, so -zz throws, and parsed() stays false
    // afterwards.
    EXPECT_THROW(cmdArgs->parseStream(bad, nullptr), C_InvalidArgException);
    EXPECT_EQ(selectedProductRow(), 2);
    EXPECT_FALSE(cmdArgs->parsed());
}

TEST_F(CmdArgsTest, CheckReportsMissingFiles)
{
    U_RefPtr<C_CmdArgs> cmdArgs(new C_CmdArgs("KVD"));
    std::istringstream stream("-tab\n5\n");
    cmdArgs->parseStream(stream, nullptr);
    cmdArgs->makeCurrent();
    RecordingHandler handler;
    // With true, having no files is accepted; with false, and with the handler holding no words,
    // check lists the settings on standard error and throws.
    EXPECT_NO_THROW(cmdArgs->check(&handler, true));
    ::testing::internal::CaptureStderr();
    EXPECT_THROW(cmdArgs->check(&handler, false), C_ConfigurationException);
    const std::string text = ::testing::internal::GetCapturedStderr();
    // 24 is the length of "Current option settings:" without its newline.
    EXPECT_EQ(text.substr(0, 24), "Current option settings:");
    EXPECT_NE(text.find("\n-tabstop                 5\n"), std::string::npos);
    // Once the handler holds a file word, the same check passes.
    handler.words.push_back("a.c");
    EXPECT_NO_THROW(cmdArgs->check(&handler, false));
}

TEST_F(CmdArgsTest, CheckWithSettingsListsToStandardOutput)
{
    U_RefPtr<C_CmdArgs> cmdArgs(new C_CmdArgs("KVC"));
    // -set makes check list the settings on standard output and throw, even when files are not
    // required.
    std::istringstream stream("-set\n");
    cmdArgs->parseStream(stream, nullptr);
    cmdArgs->makeCurrent();
    RecordingHandler handler;
    ::testing::internal::CaptureStdout();
    EXPECT_THROW(cmdArgs->check(&handler, true), C_ConfigurationException);
    const std::string text = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(text.substr(0, 25), "Current option settings:\n");
    EXPECT_NE(text.find("\n-settings                + (on)\n"), std::string::npos);
}

TEST_F(CmdArgsTest, FilenameListTextFollowsExpandFilenames)
{
    const std::string dir = environment.dir().string();
    U_RefPtr<C_CmdArgs> cmdArgs(new C_CmdArgs("KVCPP"));
    // The backslash in the first path is turned into a slash; -ef- turns expandfilenames off in
    // this option set.
    std::istringstream stream(asLines({"-i", dir + "\\inc", "-i=x.h", "-ef-"}));
    cmdArgs->parseStream(stream, nullptr);
    const C_OptionFilenameList& includes = cmdArgs->options()->i();
    ASSERT_EQ(includes.values().size(), 2u);
    EXPECT_EQ(includes.values()[0].givenPath(), dir + "/inc");
    EXPECT_EQ(includes.values()[1].givenPath(), "x.h");
    // Under a set with expandfilenames off: the paths as named.
    EXPECT_EQ(includes.asTextFor(cmdArgs->options()), dir + "/inc, x.h, ");
    cmdArgs->makeCurrent();
    EXPECT_EQ(includes.asText(), dir + "/inc, x.h, ");
    // With it on: full paths.
    U_RefPtr<C_CmdArgs> expanding(new C_CmdArgs("KVCPP"));
    // A fresh KVCPP set has expandfilenames on, so the relative "x.h" is made absolute against the
    // current directory, while the absolute first path is unchanged.
    EXPECT_EQ(includes.asTextFor(expanding->options()), dir + "/inc, " + std::filesystem::current_path().string() + "/x.h, ");
    // cArray gives one C string per value followed by a null entry, so index 2 is null for two
    // values.
    char** array = cmdArgs->options()->i().cArray();
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(std::string(array[1]), "x.h");
    EXPECT_EQ(array[2], nullptr);
    // With no current command line: full paths, as the option's default.
    C_CmdArgs::resetCurrent();
    EXPECT_EQ(includes.asText(), dir + "/inc, " + std::filesystem::current_path().string() + "/x.h, ");
}

TEST(ArgumentErrors, EachClassKeepsItsOwnLatestText)
{
    // Each error class keeps one shared text, which the latest construction of that class sets;
    // what() returns that shared text.
    C_InvalidArgException unknown("-zz");
    C_ValueExpectedException expected("tabstop");
    C_InvalidArgValueException bad("standard", "r");
    EXPECT_STREQ(unknown.what(), "\nERROR: Unknown argument: -zz\n\n");
    EXPECT_STREQ(bad.what(), "\nERROR: r is not a valid argument for option: standard\n\n");
    // The base class text stays empty, because each subclass keeps its own.
    EXPECT_EQ(U_UserException::classText(), "");
    // A via error also replaces the text of the invalid-value class.
    C_InvalidViaException via("a.lst");
    EXPECT_STREQ(via.what(), "\nERROR: Unable to open a.lst\n\n");
    EXPECT_STREQ(bad.what(), "\nERROR:  is not a valid argument for option: \n\n");
    EXPECT_STREQ(expected.what(), "\nERROR: Argument expected after tabstop\n\n");
    // A copy keeps class and text and does not replace it.
    C_InvalidViaException copy(via);
    EXPECT_STREQ(copy.what(), via.what());
    // Only an explicitly given status counts as present; the others report 10 and hasExitStatus()
    // false.
    C_ConfigurationException status(18, "x");
    EXPECT_EQ(status.exitStatus(), 18);
    EXPECT_TRUE(status.hasExitStatus());
    EXPECT_FALSE(unknown.hasExitStatus());
    EXPECT_EQ(unknown.exitStatus(), 10);
}

// ---- argument sources in memory

TEST_F(CmdArgsTest, SourceStackReadsTopmostFirstAndStopsAtAnEmptyWord)
{
    const C_Product product("KVCPP");
    C_ArgSourceStack stack;
    // The command-line source is pushed first and the rc source on top, so the rc words come
    // first. The empty word ends the command-line source, so "never" is not read, and exhausted
    // sources leave the stack.
    stack.push(new C_ArgvSource(product, std::vector<std::string>{"cmd1", "", "never"}));
    char a[] = "rc1";
    char b[] = "rc2";
    char* rcWords[] = {a, b};
    stack.push(new C_ArgvSource(product, 2, rcWords));
    std::vector<std::string> read;
    for (std::string word; nextArgumentWord(stack, word);)
        read.push_back(word);
    EXPECT_EQ(read, (std::vector<std::string>{"rc1", "rc2", "cmd1"}));
    EXPECT_TRUE(stack.sources.empty());
    std::string word = "x";
    // On an empty stack the call returns false and clears the word it was given.
    EXPECT_FALSE(nextArgumentWord(stack, word));
    EXPECT_EQ(word, "");
}

// ---- the case-insensitive compare

struct CompareCase {
    const char* a;
    const char* b;
    // Compares at most this many characters, so "TAB4" and "tab" are equal over 3.
    std::size_t n;
    int sign;
};

class CompareNoCaseTest : public ::testing::TestWithParam<CompareCase> {};

TEST_P(CompareNoCaseTest, ComparesIgnoringAsciiCase)
{
    const CompareCase& c = GetParam();
    const int result = compareNoCase(c.a, c.b, c.n);
    // Only the sign of the result is checked, reduced to -1, 0 or 1.
    EXPECT_EQ((result > 0) - (result < 0), c.sign);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CompareNoCaseTest,
    ::testing::Values(CompareCase{"TAB4", "tab", 3, 0}, CompareCase{"tab", "tabstop", 7, -1},
                      CompareCase{"KvCpP", "KVCPP", 5, 0}, CompareCase{"abc", "abd", 2, 0},
                      CompareCase{"abc", "abd", 3, -1}, CompareCase{"", "", 4, 0},
                      // Bytes of 0x80 and above are no letters and sort above ASCII.
                      CompareCase{"\xc4", "\xe4", 1, -1}, CompareCase{"\xe4", "a", 1, 1},
                      CompareCase{"\xc4x", "\xc4X", 2, 0}),
    [](const ::testing::TestParamInfo<CompareCase>& info) {
        const CompareCase& c = info.param;
        // The index keeps the names unique, because different cases can share the same text.
        return test_names::numbered(info.index, std::string(c.a) + " " + c.b + " " + std::to_string(c.n));
    });

TEST(AsciiToLower, FoldsOnlyAsciiCapitals)
{
    for (int c = 0; c < 256; ++c) {
        const char ch = static_cast<char>(c);
        // Only 'A' to 'Z' fold, by adding 32; every other byte, including those from 0x80 up, is
        // unchanged.
        const char expected = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : ch;
        EXPECT_EQ(asciiToLower(ch), expected) << c;
    }
}

} // namespace

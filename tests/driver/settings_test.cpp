// The driver's settings read from option words, with the log lines they write.

#include "driver/log/DriverLog.h"
#include "driver/run/DriverSettings.h"

#include "tests/config/options_support.h"

#include "tests/driver/log_lines.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>

using namespace options_test;

namespace {

using log_lines::messages;

// Every "@W" in the text replaced by the working directory.
std::string withWorkDir(const std::string& text, const std::string& work)
{
    // "@W" holds no regex metacharacters, so every literal occurrence is replaced by the working
    // directory.
    return std::regex_replace(text, std::regex("@W"), work);
}

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The current command-line state is reset both here and in TearDown, so no parsed options
        // carry over between tests.
        C_CmdArgs::resetCurrent();
        m_saved = std::filesystem::current_path();
        // This builds work/src and a symbolic link work/link to it, then makes work the current
        // directory so relative option values resolve there; the previous directory comes back in
        // TearDown.
        work = environment.dir() / "work";
        std::filesystem::create_directories(work / "src");
        std::filesystem::create_directory_symlink(work / "src", work / "link");
        std::filesystem::current_path(work);
    }
    void TearDown() override
    {
        std::filesystem::current_path(m_saved);
        C_CmdArgs::resetCurrent();
    }

    U_RefPtr<C_CmdArgs> parse(const std::vector<std::string>& words)
    {
        // The words become one line each and are parsed for the KVCPP product; any parse
        // diagnostics go to a handler that is then discarded.
        U_RefPtr<C_CmdArgs> cmdArgs(new C_CmdArgs("KVCPP"));
        std::istringstream stream(asLines(words));
        RecordingHandler handler;
        cmdArgs->parseStream(stream, &handler);
        return cmdArgs;
    }

    ProductEnvironment environment;
    std::filesystem::path work;

private:
    std::filesystem::path m_saved;
};

TEST_F(SettingsTest, SettingsAndTheirLogLines)
{
    struct Case {
        std::vector<std::string> words;
        std::vector<std::string> lines; // "@W": the working directory
        DriverSettings expected;        // "@W" likewise
    };
    // With no words, the suppression file defaults to baseline.sup, there is no root path, and the
    // implicit diff command passes the suppression file's directory quoted with a trailing '/',
    // here the working directory. In the second case the backslash in the suppression path becomes
    // '/', the relative source path is made absolute under the working directory, and "-ident
    // ::TAG 1" yields the tag "TAG 1" while the ident command keeps the whole value.
    const std::vector<Case> cases = {
        {{},
         {"no sup file provided - defaulting to baseline.sup", "using sup file :  baseline.sup",
          "Warning: rootpath is not set", "implicit diff option used",
          R"(diff command :  diffwrapper %BF %BR "@W/")", "Will not be updating err files with suppressions",
          "Warning : Ident not specified - defaulting to hash of file", "DBFILE :  baseline.sup"},
         {false, "", "baseline.sup", "baseline.sup", "", R"(diffwrapper %BF %BR "@W/")", false, "", ""}},
        {{"-sf", R"(sub\base.sup)", "-sop", "src", "-sdt", "diff %BF %BR", "-updateerr", "-ident", "::TAG 1"},
         {"sup file passed in :  sub/base.sup", "expanded sup file :  sub/base.sup", "using sup file :  sub/base.sup",
          "rootpath file passed in :  src", "expanded rootpath file :  src", "corrected rootpath file :  @W/src",
          "ROOTPATH:  @W/src", "diff command :  diff %BF %BR", "Will be updating err files with suppressions",
          "Ident option specified", "Ident tag : TAG 1", "DBFILE :  sub/base.sup"},
         {false, "", "sub/base.sup", "sub/base.sup", "@W/src", "diff %BF %BR", true, "::TAG 1", "TAG 1"}},
        // A source path that does not exist, made absolute lexically; a
        // suppression file elsewhere gives its own directory to the implicit
        // command; an identifier command.
        {{"-sop", "missing/../gone/./x/", "-sf", "/elsewhere/deep/../b.sup", "-ident", "md5sum %BF"},
         {"sup file passed in :  /elsewhere/deep/../b.sup", "expanded sup file :  /elsewhere/deep/../b.sup",
          "using sup file :  /elsewhere/deep/../b.sup", "rootpath file passed in :  missing/../gone/./x/",
          "expanded rootpath file :  missing/../gone/./x/", "corrected rootpath file :  @W/gone/x",
          "ROOTPATH:  @W/gone/x", "Warning: ROOTPATH does not exist!,  @W/gone/x", "implicit diff option used",
          R"(diff command :  diffwrapper %BF %BR "/elsewhere/")", "Will not be updating err files with suppressions",
          "Ident option specified", "Ident cmd : md5sum %BF", "DBFILE :  /elsewhere/deep/../b.sup"},
         {false, "", "/elsewhere/deep/../b.sup", "/elsewhere/deep/../b.sup", "@W/gone/x",
          R"(diffwrapper %BF %BR "/elsewhere/")", false, "md5sum %BF", ""}},
        // A symbolic link keeps the user's spelling.
        {{"-sop", "link/", "-sdt", "diff"},
         {"no sup file provided - defaulting to baseline.sup", "using sup file :  baseline.sup",
          "rootpath file passed in :  link/", "expanded rootpath file :  link/", "corrected rootpath file :  @W/link",
          "ROOTPATH:  @W/link", "diff command :  diff", "Will not be updating err files with suppressions",
          "Warning : Ident not specified - defaulting to hash of file", "DBFILE :  baseline.sup"},
         {false, "", "baseline.sup", "baseline.sup", "@W/link", "diff", false, "", ""}},
        // A suppression file in the root directory: one trailing '/'.
        {{"-sf", "/b.sup", "-sop", "@W"},
         {"sup file passed in :  /b.sup", "expanded sup file :  /b.sup", "using sup file :  /b.sup",
          "rootpath file passed in :  @W", "expanded rootpath file :  @W", "corrected rootpath file :  @W",
          "ROOTPATH:  @W", "implicit diff option used", R"(diff command :  diffwrapper %BF %BR "/")",
          "Will not be updating err files with suppressions",
          "Warning : Ident not specified - defaulting to hash of file", "DBFILE :  /b.sup"},
         {false, "", "/b.sup", "/b.sup", "@W", R"(diffwrapper %BF %BR "/")", false, "", ""}},
    };
    const std::string workDir = work.string();
    for (const Case& c : cases) {
        std::vector<std::string> words;
        for (const std::string& word : c.words)
            words.push_back(withWorkDir(word, workDir));
        U_RefPtr<C_CmdArgs> cmdArgs = parse(words);
        std::ostringstream out;
        DriverLog log(out);
        // The log is opened on "-", and what it writes is read back from out.
        log.open("-");
        DriverSettings settings;
        readDriverSettings(*cmdArgs->options(), log, settings);

        std::vector<std::string> expected;
        for (const std::string& line : c.lines)
            expected.push_back(withWorkDir(line, workDir));
        // On failure the word count tells which case it was, since the cases differ in length.
        EXPECT_EQ(messages(out.str()), expected) << c.words.size();
        // Only the root path and the diff command can contain "@W", so just those expected values
        // are rewritten before comparing; the other fields are compared as written.
        auto w = [&](const QString& text) { return QString::fromStdString(withWorkDir(text.toStdString(), workDir)); };
        EXPECT_EQ(settings.suppressionFile, c.expected.suppressionFile);
        EXPECT_EQ(settings.databaseFile, c.expected.databaseFile);
        EXPECT_EQ(settings.rootPath, w(c.expected.rootPath));
        EXPECT_EQ(settings.diffCommand, w(c.expected.diffCommand));
        EXPECT_EQ(settings.updateErr, c.expected.updateErr);
        EXPECT_EQ(settings.identCommand, c.expected.identCommand);
        EXPECT_EQ(settings.identTag, c.expected.identTag);
    }
}

// Every option counts as given even with an empty value. The suppression file still logs empty
// "passed in" and "expanded" lines and then falls back to baseline.sup. An empty source path is
// corrected to the working directory. The diff command stays empty, with no implicit diffwrapper.
// An empty ident logs "Ident cmd : " and then the not-specified warning as well.
TEST_F(SettingsTest, EmptyValuesGivenAsOptions)
{
    // Given with empty values ("=" and nothing after it).
    U_RefPtr<C_CmdArgs> cmdArgs = parse({"-sf=", "-sop=", "-sdt=", "-ident="});
    C_Options& options = *cmdArgs->options();
    for (const char* name : {"suppressionfile", "sourcepath", "suppressiondifftool", "ident"})
        ASSERT_TRUE(optionByName(options, name)->given()) << name;
    std::ostringstream out;
    DriverLog log(out);
    log.open("-");
    DriverSettings settings;
    readDriverSettings(options, log, settings);
    const std::string w = work.string();
    EXPECT_EQ(messages(out.str()),
              (std::vector<std::string>{"sup file passed in :  ", "expanded sup file :  ",
                                        "no sup file provided - defaulting to baseline.sup",
                                        "using sup file :  baseline.sup", "rootpath file passed in :  ",
                                        "expanded rootpath file :  ", "corrected rootpath file :  " + w,
                                        "ROOTPATH:  " + w, "diff command :  ",
                                        "Will not be updating err files with suppressions", "Ident option specified",
                                        "Ident cmd : ", "Warning : Ident not specified - defaulting to hash of file",
                                        "DBFILE :  baseline.sup"}));
    // An empty source path becomes the working directory itself, with no trailing '/'.
    EXPECT_EQ(settings.rootPath.toStdString(), w);
    // The implicit diffwrapper command is used only when no diff command was given, not when one
    // was given empty.
    EXPECT_TRUE(settings.diffCommand.isEmpty());
}

TEST_F(SettingsTest, ProdOptionValues)
{
    struct Case {
        std::vector<std::string> values;
        bool hocMode;
        const char* logName;
    };
    // The "baseline::log" value comes after '=' or ':', with Windows backslashes turned to '/'. A
    // matching pair of quotes is stripped, but a mismatched pair is kept as it is. The last log
    // value wins, even an empty one, and "LOG" in upper case is ignored. GenFromHoc must match
    // case exactly and be present in full, though it may be followed by more text, so
    // "GenFromHocAndMore" switches hoc mode on and "GenFromHo" does not.
    const std::vector<Case> cases = {
        {{R"(baseline::log="C:\logs\run.txt")"}, false, "C:/logs/run.txt"},
        {{"baseline::log='-'"}, false, "-"},
        {{"baseline::log="}, false, ""},
        {{"baseline::log"}, false, ""},
        {{"baseline::log=first.log", "other", "baseline::log=second.log"}, false, "second.log"},
        {{"baseline::log=first.log", "baseline::log="}, false, ""},
        {{"baseline::log=\"x.log'"}, false, "\"x.log'"},
        {{"baseline::log='a\"'"}, false, "a\""},
        {{"baseline::log=\"\""}, false, ""},
        {{"baseline::log:run.log"}, false, "run.log"},
        {{"baseline::LOG=run.log"}, false, ""},
        {{"baseline::GenFromHocAndMore"}, true, ""},
        {{"baseline::genfromhoc"}, false, ""},
        {{"baseline::GenFromHo"}, false, ""},
        {{"baseline::GenFromHoc", "baseline::log=-"}, true, "-"},
    };
    // Each value gets its own "-po" word before it, so the option repeats once per value.
    for (const Case& c : cases) {
        std::vector<std::string> words;
        for (const std::string& value : c.values) {
            words.push_back("-po");
            words.push_back(value);
        }
        U_RefPtr<C_CmdArgs> cmdArgs = parse(words);
        // The option keeps every value in order, unrelated ones such as "other" included, before
        // readProdOptions picks from them.
        ASSERT_EQ(cmdArgs->options()->prodoption().values(), c.values);
        DriverSettings settings;
        readProdOptions(*cmdArgs->options(), settings);
        EXPECT_EQ(settings.hocMode, c.hocMode) << c.values.front();
        EXPECT_EQ(settings.logName.toStdString(), c.logName) << c.values.front();
    }
}

TEST_F(SettingsTest, ProdOptionWordsFromTheCommandLine)
{
    // The same two settings as in the cases above, here given as separate -po words on one command
    // line and read from a single parse.
    U_RefPtr<C_CmdArgs> cmdArgs = parse({"-po", "baseline::log=a.log", "-po", "baseline::GenFromHoc"});
    DriverSettings settings;
    readProdOptions(*cmdArgs->options(), settings);
    EXPECT_TRUE(settings.hocMode);
    EXPECT_EQ(settings.logName, QStringLiteral("a.log"));
}

} // namespace

// The file handler with its command-line file set, and the product
// directories found in the bin directory.

#include "config/commandline/C_CmdArgs.h"
#include "config/options/C_Options.h"
#include "config/commandline/C_OrphanFileHandler.h"
#include "config/commandline/CommandLineFiles.h"
#include "config/commandline/CommandLineOperations.h"
#include "config/product/InstallationLanguage.h"
#include "config/files/ProductDirectories.h"
#include "platform/FileSystem.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Each test gets a fresh temporary directory that serves as both the working directory and
// KVCPPBIN, with KVCPPOUTPATH and LANG unset, so relative names, output directories and
// bin-directory lookups all resolve against dir.
class FrameFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        dir = m_dir.path().toStdString();
        // The old working directory is saved before the change so TearDown can go back to it,
        // which happens before the QTemporaryDir member removes the directory in its destructor.
        m_oldCwd = pathCurrentDirectory();
        ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(dir)));
        setEnv("KVCPPBIN", dir.c_str());
        setEnv("KVCPPOUTPATH", nullptr);
        setEnv("NO_LANG_CACHE", "1");
        setEnv("LANG", nullptr);
        // The cache is reset only after LANG is cleared, so lookups start from no language even if
        // an earlier test computed one.
        resetInstallationLanguageCache();
    }
    void TearDown() override
    {
        QDir::setCurrent(QString::fromStdString(m_oldCwd));
        // LANG is cleared again because tests set it and the process environment outlives the
        // fixture.
        setEnv("LANG", nullptr);
    }

    void touch(const std::string& name) { std::ofstream(dir + "/" + name) << "x"; }

    // Flattens the handler, in its iteration order, into pairs of "givenPath fullPath" and the
    // entry's output directory, so one vector comparison checks names, resolution, order and
    // directories.
    std::vector<std::pair<std::string, std::string>> listed(const C_OrphanFileHandler& handler)
    {
        std::vector<std::pair<std::string, std::string>> files;
        for (const C_OrphanFileHandler::Entry& entry : handler)
            files.emplace_back(entry.first.givenPath() + " " + entry.first.fullPath(), entry.second);
        return files;
    }

    std::string dir;

private:
    QTemporaryDir m_dir;
    std::string m_oldCwd;
};

} // namespace

TEST_F(FrameFilesTest, FilesAreKeptOnceInOrderWithTheirFirstOutputDirectory)
{
    C_CmdArgs cmd("KVCPP");
    C_OrphanFileHandler handler;
    EXPECT_TRUE(handler.empty());
    EXPECT_EQ(handler.count(), 0u);
    clearCommandLineFiles();

    // Taken with neither the option nor KVCPPOUTPATH set, so the expected output directory is the
    // working directory dir.
    handler.handle(&cmd, "a.c");
    cmd.options()->outputpath().setValue("out");
    // The backslash comes back as a slash. Since sub does not exist, the full path stays relative,
    // while the relative option value out is joined to dir.
    handler.handle(&cmd, "sub\\b.c");
    // Same file as a.c in another spelling and case: the expected rows show no new entry, and a.c
    // keeps dir rather than out.
    handler.handle(&cmd, "./A.C");
    cmd.options()->outputpath().setValue(nullptr);
    // The variable's value is listed as env/out, with slashes but not joined to dir, unlike the
    // option value above.
    setEnv("KVCPPOUTPATH", "env\\out");
    handler.handle(&cmd, dir + "/c.c");
    // Named again under yet another directory, and still only three entries in the end.
    handler.handle(&cmd, "a.c");
    setEnv("KVCPPOUTPATH", nullptr);

    EXPECT_FALSE(handler.empty());
    EXPECT_EQ(handler.count(), 3u);
    using Row = std::pair<std::string, std::string>;
    EXPECT_EQ(listed(handler), (std::vector<Row>{{"a.c " + dir + "/a.c", dir},
                                                 {"sub/b.c sub/b.c", dir + "/out"},  // no such directory: kept as named
                                                 {dir + "/c.c " + dir + "/c.c", "env/out"}}));
    EXPECT_EQ(commandLineFileSet().size(), 3u);
    // The a.C spelling under dir still matches the stored a.c identity.
    EXPECT_TRUE(isCommandLineFile(&cmd, makeFileIdentity(dir + "/a.C")));
    EXPECT_FALSE(isCommandLineFile(&cmd, makeFileIdentity("other.c")));
    // After clearing, a.c no longer counts, although the handler above was never cleared.
    clearCommandLineFiles();
    EXPECT_FALSE(isCommandLineFile(&cmd, makeFileIdentity("a.c")));
    // The implicit header never counts as named.
    addCommandLineFile(makeFileIdentity(dir + "/implicit.h"));
    EXPECT_FALSE(isCommandLineFile(&cmd, makeFileIdentity(dir + "/implicit.h")));
}

// Each round names a file under its own directory, again under elsewhere, and names f0.c once
// more. Only the first naming counts, so expected gets one row per round; for example, f3.c under
// one gives dir + /one.
TEST_F(FrameFilesTest, EachFileKeepsItsDirectoryWhenTheDirectoriesAlternate)
{
    C_CmdArgs cmd("KVCPP");
    C_OrphanFileHandler handler;
    clearCommandLineFiles();
    const char* const directories[] = {"one", "one", "two", "one", "two", "two", "three", "one"};
    std::vector<std::pair<std::string, std::string>> expected;
    for (int i = 0; i < 8; ++i) {
        cmd.options()->outputpath().setValue(directories[i]);
        const std::string name = "f" + std::to_string(i) + ".c";
        handler.handle(&cmd, name);
        // Named again under another directory: still the first one, also
        // after the handler let go of what it needs only while taking words.
        cmd.options()->outputpath().setValue("elsewhere");
        handler.handle(&cmd, name);
        // Rounds 0, 3 and 6 call allTaken between the repeats, so the duplicate check and the
        // first directory must survive it.
        if (i % 3 == 0) handler.allTaken();
        // f0.c was taken in round 0, so later namings add nothing and it stays in first place.
        handler.handle(&cmd, "f0.c");
        expected.emplace_back(name + " " + dir + "/" + name, dir + "/" + directories[i]);
    }
    EXPECT_EQ(listed(handler), expected);
    clearCommandLineFiles();
}

TEST_F(FrameFilesTest, ImplicitHeaderVariantsNameTheirLinesAndAreKept)
{
    C_CmdArgs cmd("KVCPP");
    const int lines[] = {1, 11, 21, 35, 45, 54, 65};
    for (int variant = 0; variant < 7; ++variant) {
        ImplicitHeaderPosition position = implicitHeader(&cmd, variant);
        // Variants 0 to 6 each give the fixed line at their index in lines, always at column 0.
        EXPECT_EQ(position.line, lines[variant]);
        EXPECT_EQ(position.column, 0);
    }
    // Kept once computed (other tests of this process may have computed
    // variant 0 with their own bin directory).
    EXPECT_EQ(implicitHeader(&cmd, 3).file.fullPath(), dir + "/implicit.h");
    setEnv("KVCPPBIN", (dir + "/other").c_str());
    EXPECT_EQ(implicitHeader(&cmd, 3).file.fullPath(), dir + "/implicit.h");
}

TEST_F(FrameFilesTest, LanguageCandidatesFollowTheEncoding)
{
    using V = std::vector<std::string>;
    // Without an encoding there are no candidates. Otherwise the separator argument sits between
    // jp and the encoding tag: . with EUC gives jp.euc, while NewJIS gives jp_ with no tag.
    EXPECT_EQ(languageCandidates(".", eceNone), V{});
    EXPECT_EQ(languageCandidates(".", eceEUC), V{"jp.euc"});
    EXPECT_EQ(languageCandidates("_", eceSJIS), V{"jp_sj"});
    EXPECT_EQ(languageCandidates("_", eceNewJIS), V{"jp_"});
    setEnv("LANG", "de_DE.UTF-8");
    // For UTF the candidates come from LANG instead: de_DE.UTF-8 drops the encoding and yields the
    // bare language first, then language_territory.
    EXPECT_EQ(languageCandidates(".", eceUTF), (V{"de", "de_DE"}));
}

// Names are built from the lowercased product word, so KVCPP gives kvcpp.msg in the bin directory;
// backslashes in given directories come back as slashes.
TEST_F(FrameFilesTest, LookupsPreferLanguageFormsThatExist)
{
    C_Product product("KVCPP");
    // No language: straight to the default forms.
    EXPECT_EQ(messageFile(product), dir + "/kvcpp.msg");
    EXPECT_EQ(userFile(product, dir + "/u", "txt"), dir + "/u/kvcpp.usr.txt");
    EXPECT_EQ(helpDirectory(dir + "\\h", eceNone), dir + "/h");

    // ja_JP.eucJP adds the jp.euc and jp_euc forms, but each lookup takes them only once the file
    // or directory exists.
    setEnv("LANG", "ja_JP.eucJP");
    EXPECT_EQ(messageFile(product), dir + "/kvcpp.msg");  // the language form does not exist
    touch("kvcpp.jp.euc.msg");
    EXPECT_EQ(messageFile(product), dir + "/kvcpp.jp.euc.msg");
    touch("kvcpp.usr.jp.euc.txt");
    // An existing language form in the bin directory is returned instead of the given default.
    EXPECT_EQ(userFileOrDefault(product, "txt", dir + "/elsewhere"), dir + "/kvcpp.usr.jp.euc.txt");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dir + "/h/help_jp_euc")));
    EXPECT_EQ(helpDirectory(dir + "/h", eceEUC), dir + "/h/help_jp_euc");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dir + "/l/jp_euc")));
    EXPECT_EQ(languageDirectory(product, dir + "\\l"), dir + "/l/jp_euc");
    // An unset variable returns the given default unchanged.
    EXPECT_EQ(languageDirectoryFromEnv(product, "FRAME_NO_SUCH_VARIABLE", "def"), "def");
    setEnv("KVCPPHELPFILES", (dir + "/h").c_str());
    EXPECT_EQ(helpDirectoryFromEnv(product), dir + "/h/help_jp_euc");
    setEnv("KVCPPHELPFILES", nullptr);
    // With KVCPPHELPFILES unset the result is empty rather than a default directory.
    EXPECT_EQ(helpDirectoryFromEnv(product), "");
}

// The git recipe under examples/git: identifiers are blob ids, and the diff
// tool diffs the baselined blob against the working file.

#include "driver/patch/DiffTool.h"
#include "driver/identify/FileIdentifiers.h"
#include "driver/patch/PatchHandler.h"

#include "FakeTools.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QStandardPaths>

#include <optional>
#include <string>
#include <vector>

namespace {

// The recipe scripts are taken from the source tree, located at build time by SEDIMARK_SOURCE_DIR.
const QString kRecipe = QStringLiteral(SEDIMARK_SOURCE_DIR "/examples/git/");

// Joins the lines, ending each with '\n'; it adds no numbers.
std::string numbered(const std::vector<std::string>& lines)
{
    std::string text;
    for (const auto& line : lines)
        text += line + "\n";
    return text;
}

class GitRecipeTest : public ::testing::Test {
protected:
    // Each test starts from a fresh repository whose single commit holds a six-line src/a.c. The
    // -c options supply the identity that the commit needs without any git configuration.
    void SetUp() override
    {
        if (QStandardPaths::findExecutable("git").isEmpty())
            GTEST_SKIP() << "git is not installed";
        ASSERT_TRUE(QDir(repo.path()).mkpath("src"));
        git({"init", "-q"});
        file = repo.write("src/a.c", numbered({"l1", "l2", "l3", "l4", "l5", "l6"}));
        git({"add", "src/a.c"});
        git({"-c", "user.name=t", "-c", "user.email=t@example.org", "commit", "-q", "-m", "v1"});
    }

    QString git(const QStringList& arguments)
    {
        // -C points git at the test repository whatever the current directory is. The output is
        // trimmed so that ids compare as plain text.
        return QString::fromUtf8(referenceOutput("git", QStringList{"-C", repo.path()} + arguments)).trimmed();
    }

    std::optional<QString> identify()
    {
        // Fresh identifiers on every call, so an identifier cached from an earlier content of the
        // file is never returned.
        FileIdentifiers identifiers(capture.log, 10000);
        identifiers.setIdentifierOption(kRecipe + "git-ident.sh %BF", QString());
        QString identifier;
        if (!identifiers.identify(file, identifier))
            return std::nullopt;
        return identifier;
    }

    // The patch from the stored identifier `stored` to the working file.
    U_RefPtr<FilePatch> patchFrom(const QString& stored)
    {
        FileIdentifiers identifiers(capture.log, 10000);
        // The seeded key uses $ROOTPATH in place of the repository path given to setCommand below,
        // so that %BT resolves to `stored`.
        identifiers.seed("$ROOTPATH/src/a.c", stored);
        PatchHandler handler;
        DiffTool diff(capture.log, identifiers, handler, 10000);
        diff.setCommand(repo.path(), kRecipe + "git-diff-tool.sh %BT %BF");
        U_RefPtr<FilePatch> patch;
        const bool made = diff.getFilePatch(file.toStdString(), patch);
        // The returned flag must agree with whether a patch was produced.
        EXPECT_EQ(made, bool(patch));
        return patch;
    }

    ToolDir repo;
    LogCapture capture;
    QString file;
};

TEST_F(GitRecipeTest, IdentifierIsTheBlobIdAndTheDiffFollowsTheLines)
{
    const std::optional<QString> baselined = identify();
    ASSERT_TRUE(baselined);
    EXPECT_EQ(*baselined, git({"rev-parse", "HEAD:src/a.c"}));
    const U_RefPtr<FilePatch> same = patchFrom(*baselined);
    ASSERT_TRUE(same);
    // With the file unchanged, every line maps to itself.
    EXPECT_EQ(same->mapLine(4), 4);

    // An edit that is not committed yet.
    repo.write("src/a.c", numbered({"l1", "new", "l2", "l4", "l5", "l6"}));
    const std::optional<QString> edited = identify();
    ASSERT_TRUE(edited);
    EXPECT_NE(*edited, *baselined);
    EXPECT_EQ(*edited, git({"hash-object", "src/a.c"}));
    const U_RefPtr<FilePatch> patch = patchFrom(*baselined);
    ASSERT_TRUE(patch);
    std::vector<int> mapped;
    for (int line = 1; line <= 6; ++line)
        mapped.push_back(patch->mapLine(line));
    EXPECT_EQ(mapped, (std::vector<int>{1, 3, -1, 4, 5, 6}));

    // The uncommitted version, once baselined, is found again after a further edit.
    repo.write("src/a.c", numbered({"l0", "l1", "new", "l2", "l4", "l5", "l6"}));
    const U_RefPtr<FilePatch> later = patchFrom(*edited);
    ASSERT_TRUE(later);
    // Against the uncommitted baseline, prepending l0 shifts every line by one: 1 becomes 2 and 6
    // becomes 7.
    EXPECT_EQ(later->mapLine(1), 2);
    EXPECT_EQ(later->mapLine(6), 7);
}

TEST_F(GitRecipeTest, UnknownBlobGivesNoPatch)
{
    EXPECT_FALSE(patchFrom(""));
    // Neither an empty id nor a well-formed id of no blob in the repository yields a patch.
    EXPECT_FALSE(patchFrom("0123456789012345678901234567890123456789"));
}

TEST_F(GitRecipeTest, FileOutsideARepositoryHasNoIdentifier)
{
    ToolDir elsewhere;
    file = elsewhere.write("b.c", "int b;\n");
    // The file lies outside any repository, so the recipe's identify fails.
    EXPECT_FALSE(identify());
}

} // namespace

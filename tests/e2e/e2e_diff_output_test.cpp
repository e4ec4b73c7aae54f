// What a diff tool's output and exit status mean for a changed file: only
// empty output with status 0 means "no differences"; output that holds not
// one change command of the normal diff notation (a unified diff, say) is a
// failed diff, and so is a silent tool that exits with status 1. A failed
// diff carries no active row over, and says so on standard error; a tool
// that cannot be started for a file with active rows stores nothing.
// Placeholders whose value is empty stay empty arguments, each at its
// position.

#include "e2e_change.h"

#include <QFileInfo>

namespace e2e {
namespace {

// a.c, 10 lines, one active finding on line 3 (unless `active` is false);
// then two lines added at the top (the finding moves to line 5) and a new
// finding of the same message on the new line 3.
class DiffOutput : public Change {
protected:
    std::string setUpChange(bool active = true)
    {
        const std::string a = src + "/a.c";
        writeFile(a, lines(10));
        writeErr(errOf(a), {{a, 3, 1, 100}});
        EXPECT_EQ(baseline({a}).status, 0);
        keep("a.c");
        if (active)
            activate("a.c", 3);
        writeFile(a, "new 1\nnew 2\n" + lines(10));
        writeErr(errOf(a), {{a, 3, 1, 100}, {a, 5, 1, 100}});
        return a;
    }
};

TEST_F(DiffOutput, NormalDiffCarriesTheActiveRow)
{
    const std::string a = setUpChange();
    const RunResult run = baseline({a});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(rows("a.c"), "0|3|1|100\n1|5|1|100\n");
}

TEST_F(DiffOutput, AUnifiedDiffHoldsNoChangeCommandAndIsAFailedDiff)
{
    const std::string a = setUpChange();
    const RunResult run = baseline({a}, {"-sdt", "diff -u " + base + "/%BB %BF"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Read as "no differences", line 3 would have stayed active.
    EXPECT_EQ(rows("a.c"), "0|3|1|100\n0|5|1|100\n");
    EXPECT_EQ(countLogText(run.out, "ERROR : diffwrapper output held no change command"), 1) << run.out;
    EXPECT_EQ(sql("SELECT FR_Ident FROM RF_FileReg;"), md5sum(a) + "\n");
}

TEST_F(DiffOutput, ASilentToolThatExitsWithStatus1HasFailed)
{
    const std::string a = setUpChange();
    const std::string tool = root + "/fails.sh";
    writeScript(tool, "exit 1\n");
    const RunResult run = baseline({a}, {"-sdt", tool});
    ASSERT_EQ(run.status, 0) << run.err;
    // Read as "no differences", line 3 would have stayed active.
    EXPECT_EQ(rows("a.c"), "0|3|1|100\n0|5|1|100\n");
    EXPECT_EQ(countLogText(run.out, "exitcode :  1"), 1) << run.out;
}

TEST_F(DiffOutput, ASilentToolThatExitsWithStatus0ReportsNoDifferences)
{
    const std::string a = setUpChange();
    const std::string tool = root + "/same.sh";
    writeScript(tool, "exit 0\n");
    const RunResult run = baseline({a}, {"-sdt", tool});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(rows("a.c"), "1|3|1|100\n0|5|1|100\n");
    EXPECT_EQ(countLogText(run.out, "stdout :  **** NO DIFFERENCES FOUND ****"), 1) << run.out;
}

// A diff tool that cannot be started (missing, or the implicit diffwrapper,
// which Linux does not have) for a changed file with active rows stores
// nothing: status 18, one line, the baseline byte for byte as it was. One
// that runs and gives no patch (GNU diff exiting 2 without the kept copy)
// rebuilds the file as before and names it on standard error with the
// active rows it could not carry. Over a file without active rows nothing
// is lost and both go on as they always did. With the write-back the tool
// runs on the run's own thread, without it on a thread ahead; the merge
// mode moves rows through the same tool.
TEST_F(DiffOutput, AToolThatCannotRunDropsNoActiveRowSilently)
{
    const std::string a = src + "/a.c";
    const std::string missing = "Cannot start 'nosuchdiff': No such file or directory - nothing was stored.\n";
    const std::string noWrapper = "Cannot start 'diffwrapper': No such file or directory - nothing was stored.\n";
    const std::string noPatch = "Diff tool 'diff' gave no patch for '" + a +
                                "' (exit status 2) - 1 active row was not carried over.\n";
    struct Case {
        const char* name;
        // The diff tool's options: none for the implicit diffwrapper.
        std::vector<std::string> tool;
        bool active;
        std::vector<std::string> mode;
        // Status and standard error; an empty `err` with status 0 means the
        // run went on as without active rows.
        int status;
        std::string err;
    };
    const std::vector<std::string> missingTool = {"-sdt", "nosuchdiff kept/%BB %BF"};
    const std::vector<std::string> failingTool = {"-sdt", "diff " + root + "/nowhere/%BB %BF"};
    const std::vector<std::string> writeBack = {"-updateerr"};
    const std::vector<std::string> mergeMode = {"-po", "baseline::GenFromHoc"};
    const Case cases[] = {
        {"a missing tool, active rows", missingTool, true, {}, 18, missing},
        {"a missing tool, active rows, write-back", missingTool, true, writeBack, 18, missing},
        {"a missing tool, active rows, merge", missingTool, true, mergeMode, 18, missing},
        {"a missing tool, no active row", missingTool, false, {}, 0, ""},
        {"a missing tool, no active row, merge", missingTool, false, mergeMode, 0, ""},
        {"no -sdt, active rows", {}, true, {}, 18, noWrapper},
        {"no -sdt, active rows, write-back", {}, true, writeBack, 18, noWrapper},
        {"no -sdt, no active row", {}, false, {}, 0, ""},
        {"no -sdt, no active row, write-back", {}, false, writeBack, 0, ""},
        {"a tool exiting 2, active rows", failingTool, true, {}, 0, noPatch},
        {"a tool exiting 2, active rows, write-back", failingTool, true, writeBack, 0, noPatch},
        {"a tool exiting 2, active rows, merge", failingTool, true, mergeMode, 0, noPatch},
        {"a tool exiting 2, no active row", failingTool, false, {}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(QString::fromStdString(database));
        setUpChange(c.active);
        const std::string bytes = readFile(database);
        const std::string errBytes = readFile(errOf(a));
        const bool merge = !c.mode.empty() && c.mode[0] == "-po";
        const bool written = !c.mode.empty() && !merge;
        std::vector<std::string> args = {"-op", out, "-sop", src};
        args.insert(args.end(), c.tool.begin(), c.tool.end());
        args.insert(args.end(), {"-po", "baseline::log=-"});
        if (merge)
            args.insert(args.end(), {"-po", "baseline::GenFromHoc"});
        if (written)
            args.push_back("-updateerr");
        args.push_back(a);
        const RunResult run = sedimark(args);
        EXPECT_EQ(run.status, c.status) << run.out;
        EXPECT_EQ(run.err, c.err);
        if (c.status == 18) {
            EXPECT_EQ(readFile(database), bytes);
            EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(database + "-journal")));
            EXPECT_EQ(readFile(errOf(a)), errBytes);
            EXPECT_EQ(countLogText(run.out, "ERROR : " + c.err.substr(0, c.err.size() - 1)), 1) << run.out;
            continue;
        }
        // Rebuilt from the new diagnostics (moved, in the merge), nothing
        // carried over.
        EXPECT_EQ(rows("a.c"), merge ? "" : "0|3|1|100\n0|5|1|100\n");
        EXPECT_EQ(sql("SELECT FR_Ident FROM RF_FileReg;"), md5sum(a) + "\n");
        EXPECT_EQ(readFile(errOf(a)).size() > errBytes.size(), written);
        const bool started = !c.tool.empty() && c.tool != missingTool;
        EXPECT_EQ(countLogText(run.out, started ? "exitcode :  2" : "ERROR : diffwrapper failed to start"), 1)
            << run.out;
        if (!c.err.empty()) {
            EXPECT_EQ(countLogText(run.out, c.err.substr(0, c.err.size() - 1)), 1) << run.out;
        }
    }
}

// An empty diff tool command ("-sdt=") runs nothing and gives no patch: the
// file is rebuilt as after a failed diff and named on standard error with
// the active rows it could not carry, as a tool that gave no patch is.
TEST_F(DiffOutput, AnEmptyCommandNamesTheFileWhoseActiveRowsItDrops)
{
    const std::string a = setUpChange();
    const RunResult run = baseline({a}, {"-sdt="});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const std::string line = "Diff tool '' gave no patch for '" + a + "' (empty command) - 1 active row was not carried over.";
    EXPECT_EQ(run.err, line + "\n");
    EXPECT_EQ(countLogText(run.out, line), 1) << run.out;
    EXPECT_EQ(countLogText(run.out, "diff command :  "), 1) << run.out;
    EXPECT_EQ(rows("a.c"), "0|3|1|100\n0|5|1|100\n");
}

// %Bb of a file at the top of the tree and %BT of a file stored without an
// identifier are empty: each stays an empty argument at its position.
TEST_F(DiffOutput, EmptyPlaceholdersStayEmptyArguments)
{
    const std::string a = src + "/a.c";
    const std::string ident = root + "/ident.sh";
    // The file's first line, unless it is "unknown".
    writeScript(ident, "first=$(head -n 1 \"$1\")\n[ \"$first\" = unknown ] && exit 1\necho \"$first\"\n");
    const std::string received = root + "/args";
    const std::string tool = root + "/args.sh";
    writeScript(tool, "{ echo $#; for a in \"$@\"; do echo \"[$a]\"; done; } > '" + received + "'\n");
    const std::vector<std::string> options = {"-ident", ident + " %BF", "-sdt", tool + " %Bb %BT %Bf %BF"};
    writeFile(a, "unknown\n" + lines(3));
    writeErr(errOf(a), {{a, 2, 1, 100}});
    ASSERT_EQ(baseline({a}, options).status, 0);
    ASSERT_EQ(sql("SELECT quote(FR_Ident) FROM RF_FileReg;"), "''\n");

    writeFile(a, "v2\n" + lines(3));
    const RunResult run = baseline({a}, options);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readFile(received), "4\n[]\n[]\n[a.c]\n[" + a + "]\n");
}

}  // namespace
}  // namespace e2e

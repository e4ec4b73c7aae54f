// What a diff tool's output and exit status mean for a changed file: only
// empty output with status 0 means "no differences"; output that holds not
// one change command of the normal diff notation (a unified diff, say) is a
// failed diff, and so is a silent tool that exits with status 1. A failed
// diff carries no active row over. Placeholders whose value is empty stay
// empty arguments, each at its position.

#include "e2e_change.h"

namespace e2e {
namespace {

// a.c, 10 lines, one active finding on line 3; then two lines added at
// the top (the finding moves to line 5) and a new finding of the same
// message on the new line 3.
class DiffOutput : public Change {
protected:
    std::string setUpChange()
    {
        const std::string a = src + "/a.c";
        writeFile(a, lines(10));
        writeErr(errOf(a), {{a, 3, 1, 100}});
        EXPECT_EQ(baseline({a}).status, 0);
        keep("a.c");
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

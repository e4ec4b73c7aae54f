// Files that changed since the baseline: active rows carried to their new
// lines through GNU diff's line patch, the rows that could not be kept
// logged; a header changed under two source files of one run; a file that
// cannot be identified; a delete that fails.

#include "e2e_change.h"

namespace e2e {
namespace {

TEST_F(Change, ActiveRowsFollowTheirLinesAndTheLostOneIsLogged)
{
    const std::string a = src + "/a.c";
    writeFile(a, lines(10));
    writeErr(errOf(a), {{a, 3, 4, 100}, {a, 6, 1, 200}, {a, 8, 2, 300}, {a, 9, 1, 400}});
    ASSERT_EQ(baseline({a}).status, 0);
    EXPECT_EQ(sql("SELECT FR_Name, FR_Ident FROM RF_FileReg;"), "$ROOTPATH/a.c|" + md5sum(a) + "\n");
    keep("a.c");
    activate("a.c", 3);
    activate("a.c", 6);
    activate("a.c", 8);

    // The analysis of the edited file: the same findings on their new lines
    // (3 -> 5, 8 -> 9, 9 -> 10), the one on the deleted line gone; a new one.
    writeFile(a, editedA());
    writeErr(errOf(a), {{a, 5, 4, 100}, {a, 9, 2, 300}, {a, 10, 1, 400}, {a, 1, 1, 500}, {a, 9, 7, 300},
                        {a, 5, 4, 101}});
    const RunResult run = baseline({a});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // Same message on a line an active row maps onto: active, whatever the
    // column; a different message on that line is not.
    EXPECT_EQ(rows("a.c"), "0|1|1|500\n"
                           "1|5|4|100\n"
                           "0|5|4|101\n"
                           "1|9|2|300\n"
                           "1|9|7|300\n"
                           "0|10|1|400\n");
    EXPECT_EQ(sql("SELECT FR_Ident FROM RF_FileReg;"), md5sum(a) + "\n");
    EXPECT_EQ(countLogText(run.out, "Unable to retain active suppression : " + a + ", 6, 1, 200"), 1);
    EXPECT_EQ(countLogText(run.out, "WARNING: Idents are different :  " + md5sum(base + "/a.c") + " != " + md5sum(a)), 1);
}

// A header changed under two source files of one run: the first import
// carries its active rows, and the states still apply to the lines the
// second source file reports.
TEST_F(Change, AHeaderCarriedByTheFirstImportKeepsItsStatesForTheNext)
{
    const auto [h, a, b] = baselineHeaderUnderTwoSources();
    ASSERT_FALSE(HasFailure());
    activate("h.h", 8);

    writeFile(h, "top 1\ntop 2\n" + lines(12));
    writeErr(errOf(a), {{h, 7, 1, 10}, {a, 1, 1, 1}});
    writeErr(errOf(b), {{h, 10, 1, 20}, {b, 1, 1, 1}});
    const RunResult run = baseline({a, b});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(rows("h.h"), "1|7|1|10\n1|10|1|20\n");
    EXPECT_EQ(countLogText(run.out, "WARNING: Idents are different :  " + md5sum(base + "/h.h") + " != " + md5sum(h)), 1);
}

// A file whose identifier cannot be worked out is no change: its stored
// identifier and rows stay and the diff tool is not run.
TEST_F(Change, AFileThatCannotBeIdentifiedKeepsItsIdentifierAndRows)
{
    const std::string a = src + "/a.c";
    const std::string script = root + "/ident.sh";
    // Prints the file's first line; fails when the file holds "unknown".
    writeFile(script, "grep -q unknown \"$1\" && exit 1\nhead -n 1 \"$1\"\n");
    const std::string ident = "sh " + script;
    writeFile(a, "v1\n" + lines(5));
    writeErr(errOf(a), {{a, 2, 1, 100}, {a, 4, 1, 200}});
    ASSERT_EQ(baseline({a}, {"-ident", ident}).status, 0);
    activate("a.c", 2);
    const std::string before = sql(".dump");
    EXPECT_EQ(sql("SELECT FR_Ident FROM RF_FileReg;"), "v1\n");

    const std::string marker = root + "/diff-ran";
    writeFile(a, "unknown\n" + lines(5));
    writeErr(errOf(a), {{a, 2, 1, 100}, {a, 4, 1, 200}});
    std::vector<std::string> args = {"-op", out, "-sop", src, "-sdt", "touch " + marker, "-po", "baseline::log=-",
                                     "-ident", ident, a};
    const RunResult run = sedimark(args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(sql(".dump"), before);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(marker)));
    EXPECT_EQ(countLogText(run.out, "WARNING: Unable to identify file - treated as unchanged :  " + a), 1);
    EXPECT_EQ(countLogText(run.out, "WARNING: Removing replacing existing file with new and removing applicable "
                                    "suppression records"),
              0);
}

// A new file that cannot be identified is stored with the empty text. It
// has no stored identifier to keep, so nothing says it is kept: a header
// registered in this run and met under two sources neither.
TEST_F(Change, ANewFileThatCannotBeIdentifiedIsStoredWithAnEmptyIdentifier)
{
    const std::string a = src + "/a.c", b = src + "/b.c", h = src + "/h.h";
    for (const std::string& file : {a, b, h}) writeFile(file, "x\n");
    writeErr(errOf(a), {{a, 1, 1, 100}, {h, 1, 1, 7}});
    writeErr(errOf(b), {{b, 1, 1, 100}, {h, 1, 1, 7}});
    const RunResult run = baseline({a, b}, {"-ident", "false"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(sql("SELECT FR_Name, quote(FR_Ident), count(*) FROM RF_FileReg JOIN DT_Suppression ON SP_FileReg = "
                  "FR_Primary GROUP BY FR_Name ORDER BY FR_Name;"),
              "$ROOTPATH/a.c|''|1\n$ROOTPATH/b.c|''|1\n$ROOTPATH/h.h|''|1\n");
    for (const std::string& file : {a, b, h}) {
        EXPECT_EQ(countLogText(run.out, "WARNING: Unable to identify file - treated as unchanged :  " + file), 0)
            << run.out;
        EXPECT_EQ(countLogText(run.out, "adding file to filetable :  $ROOTPATH" + file.substr(src.size())), 1);
    }
}

// A stored header that cannot be identified, met under two sources: kept,
// and said so once.
TEST_F(Change, AStoredHeaderThatCannotBeIdentifiedIsReportedOnce)
{
    const std::string a = src + "/a.c", b = src + "/b.c", h = src + "/h.h";
    for (const std::string& file : {a, b, h}) writeFile(file, "x\n");
    writeErr(errOf(a), {{a, 1, 1, 100}, {h, 1, 1, 7}});
    writeErr(errOf(b), {{b, 1, 1, 100}, {h, 1, 1, 7}});
    ASSERT_EQ(baseline({a, b}).status, 0);
    const std::string before = sql(".dump");

    QFile::remove(QString::fromStdString(h));
    const RunResult run = baseline({a, b});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(sql(".dump"), before);
    EXPECT_EQ(countLogText(run.out, "WARNING: Unable to identify file - treated as unchanged :  " + h), 1)
        << run.out;
}

// A delete that fails leaves the file as it was: old identifier, old rows.
TEST_F(Change, AFailedDeleteLeavesTheOldIdentifierWithTheOldRows)
{
    const std::string a = src + "/a.c";
    writeFile(a, lines(4));
    writeErr(errOf(a), {{a, 2, 1, 100}});
    ASSERT_EQ(baseline({a}).status, 0);
    keep("a.c");
    sql("CREATE TRIGGER refuse BEFORE DELETE ON DT_Suppression BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    const std::string before = sql(".dump");

    writeFile(a, "new\n" + lines(4));
    writeErr(errOf(a), {{a, 3, 1, 100}});
    const RunResult run = baseline({a});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(sql(".dump"), before);
    const std::vector<std::string> log = logTexts(run.out);
    const auto at = std::find(log.begin(), log.end(), "ERROR: Unable to delete suppression records for :  " + a);
    ASSERT_NE(at, log.end());
    ASSERT_GE(log.end() - at, 4);
    EXPECT_EQ(at[1], "refused");
    EXPECT_EQ(at[3], "Skipping update for file :  " + a);
}

}  // namespace
}  // namespace e2e

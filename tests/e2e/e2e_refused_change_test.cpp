// A changed file whose update SQLite refuses (a trigger or a constraint that
// aborts one statement, not the transaction): the file keeps its identifier
// and every row with its state, the run goes on and ends with status 0, and
// the log reports no loss that did not happen. The next run, with the
// statement let through, carries the rows. Also: a file whose registration
// is refused gets no rows.

#include "e2e_change.h"

namespace e2e {
namespace {

struct RefusedStep {
    const char* name;
    const char* trigger;   // when the statement SQLite refuses runs
    const char* logged;    // the failure's log line that names the file, before the name
    bool activeRows;       // the stored file has active rows
};

void PrintTo(const RefusedStep& c, std::ostream* os)
{
    *os << c.name;
}

class RefusedChange : public Change, public ::testing::WithParamInterface<RefusedStep> {};

TEST_P(RefusedChange, TheFileKeepsItsIdentifierAndRowsUntilTheStepGoesThrough)
{
    const RefusedStep& c = GetParam();
    const std::string a = src + "/a.c";
    writeFile(a, lines(10));
    writeErr(errOf(a), {{a, 3, 1, 100}, {a, 6, 1, 200}, {a, 8, 1, 300}});
    ASSERT_EQ(baseline({a}).status, 0);
    keep("a.c");
    const std::string oldIdent = md5sum(a);
    if (c.activeRows) {
        activate("a.c", 3);
        activate("a.c", 6);
    }
    sql(std::string("CREATE TRIGGER refuse ") + c.trigger + " BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    const std::string before = sql(".dump");

    // Lines 3 and 8 move down by one; line 6 (an active row) is deleted.
    writeFile(a, editedA());
    writeErr(errOf(a), {{a, 5, 1, 100}, {a, 9, 1, 300}, {a, 1, 1, 500}});
    const RunResult refused = baseline({a});
    ASSERT_EQ(refused.status, 0) << refused.err;
    EXPECT_EQ(refused.err, "");
    EXPECT_EQ(sql(".dump"), before);
    EXPECT_EQ(countLogText(refused.out, std::string(c.logged) + a), 1) << refused.out;
    EXPECT_EQ(countLogText(refused.out, "Unable to retain active suppression : " + a + ", 6, 1, 200"), 0)
        << refused.out;

    sql("DROP TRIGGER refuse;");
    const RunResult carried = baseline({a});
    ASSERT_EQ(carried.status, 0) << carried.err;
    EXPECT_EQ(sql("SELECT FR_Ident FROM RF_FileReg;"), md5sum(a) + "\n");
    EXPECT_EQ(rows("a.c"), std::string("0|1|1|500\n") + (c.activeRows ? "1" : "0") + "|5|1|100\n0|9|1|300\n");
    EXPECT_EQ(countLogText(carried.out, "WARNING: Idents are different :  " + oldIdent + " != " + md5sum(a)), 1);
    EXPECT_EQ(countLogText(carried.out, "Unable to retain active suppression : " + a + ", 6, 1, 200"),
              c.activeRows ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Statements, RefusedChange,
    ::testing::Values(
        RefusedStep{"IdentUpdate", "BEFORE UPDATE ON RF_FileReg", "Skipping update for file :  ", true},
        RefusedStep{"IdentUpdateNoActiveRow", "BEFORE UPDATE ON RF_FileReg", "Skipping update for file :  ", false},
        RefusedStep{"RowInsert", "BEFORE INSERT ON DT_Suppression", "Skipping update for file :  ", true},
        RefusedStep{"RowInsertNoActiveRow", "BEFORE INSERT ON DT_Suppression", "Skipping update for file :  ",
                    false},
        RefusedStep{"RowDelete", "BEFORE DELETE ON DT_Suppression",
                    "ERROR: Unable to delete suppression records for :  ", true}),
    [](const ::testing::TestParamInfo<RefusedStep>& info) { return std::string(info.param.name); });

// A header changed under two source files: its update is refused at both
// meetings, and neither loses its rows; the unchanged sources get theirs.
TEST_F(Change, AHeaderWhoseUpdateIsRefusedKeepsItsRowsUnderBothSources)
{
    const auto [h, a, b] = baselineHeaderUnderTwoSources();
    ASSERT_FALSE(HasFailure());
    sql("CREATE TRIGGER refuse BEFORE UPDATE ON RF_FileReg WHEN OLD.FR_Name = '$ROOTPATH/h.h' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    const std::string headerBefore = rows("h.h");
    const std::string identsBefore = sql("SELECT FR_Name, FR_Ident FROM RF_FileReg ORDER BY FR_Name;");
    ASSERT_EQ(headerBefore, "1|5|1|10\n0|8|1|20\n");

    writeFile(h, "top 1\ntop 2\n" + lines(12));
    writeErr(errOf(a), {{h, 7, 1, 10}, {a, 1, 1, 1}, {a, 1, 2, 2}});
    writeErr(errOf(b), {{h, 10, 1, 20}, {b, 1, 1, 1}});
    const RunResult run = baseline({a, b});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(rows("h.h"), headerBefore);
    EXPECT_EQ(sql("SELECT FR_Name, FR_Ident FROM RF_FileReg ORDER BY FR_Name;"), identsBefore);
    EXPECT_EQ(rows("a.c"), "0|1|1|1\n0|1|2|2\n");
    EXPECT_EQ(rows("b.c"), "0|1|1|1\n");
}

// A file whose registration SQLite refuses gets no rows: no row is written
// under a number that names no file.
TEST_F(Change, AFileWhoseRegistrationIsRefusedGetsNoRows)
{
    const std::string a = src + "/a.c", b = src + "/b.c";
    writeFile(a, lines(3));
    writeFile(b, lines(3));
    writeErr(errOf(a), {{a, 1, 1, 100}});
    ASSERT_EQ(baseline({a}).status, 0);
    sql("CREATE TRIGGER refuse BEFORE INSERT ON RF_FileReg WHEN NEW.FR_Name = '$ROOTPATH/b.c' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END;");

    writeErr(errOf(a), {{a, 1, 1, 100}, {a, 2, 1, 101}});
    writeErr(errOf(b), {{b, 1, 1, 100}, {b, 3, 1, 102}});
    const RunResult run = baseline({a, b});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(countLogText(run.out, "ERROR : unable to add file"), 1) << run.out;
    EXPECT_EQ(sql("SELECT FR_Name FROM RF_FileReg;"), "$ROOTPATH/a.c\n");
    EXPECT_EQ(sql("SELECT count(*) FROM DT_Suppression WHERE SP_FileReg NOT IN (SELECT FR_Primary FROM RF_FileReg);"),
              "0\n");
    EXPECT_EQ(rows("a.c"), "0|1|1|100\n0|2|1|101\n");
}

}  // namespace
}  // namespace e2e

// The merge mode (-po baseline::GenFromHoc): stored files re-identified and
// their rows moved through the diff tool's line patch, ".hoc" baselines of
// the output directories merged. The baselines and ".hoc" files are made by
// the sqlite3 shell from the schema; the shell reads back what is stored.

#include "e2e_harness.h"

#include <QFile>

#include <algorithm>

namespace e2e {
namespace {

const std::string schema =
    "CREATE TABLE RF_FileReg (FR_Primary INTEGER, FR_Name TEXT NULL, FR_Ident TEXT NULL, FR_CMAF BOOLEAN NULL, "
    "PRIMARY KEY(FR_Primary));"
    "CREATE INDEX IDX_RF_FileReg ON RF_FileReg(FR_Name);"
    "CREATE TABLE DT_Tag (TG_Primary, TG_Name TEXT, PRIMARY KEY(TG_Primary));"
    "CREATE INDEX IDX_DT_Tag ON DT_Tag(TG_Name);"
    "CREATE TABLE DT_Suppression (SP_FileReg INTEGER, SP_State INTEGER, SP_Line INTEGER, SP_Column INTEGER, "
    "SP_Message INTEGER, SP_Tag INTEGER, PRIMARY KEY(SP_FileReg, SP_Line, SP_Column, SP_Message, SP_Tag), "
    "FOREIGN KEY(SP_FileReg) REFERENCES RF_FileReg(FR_Primary), FOREIGN KEY(SP_Tag) REFERENCES "
    "DT_Tag(TG_Primary));"
    "CREATE INDEX IDX_DT_Suppression ON DT_Suppression(SP_FileReg);"
    "INSERT INTO DT_Tag(TG_Primary, TG_Name) VALUES(1, 'BLSup');";

const std::string rowsQuery =
    "SELECT SP_FileReg, SP_State, SP_Line, SP_Column, SP_Message, SP_Tag FROM DT_Suppression "
    "ORDER BY SP_FileReg, SP_Line, SP_Column, SP_Message, SP_Tag;";
const std::string filesQuery =
    "SELECT FR_Primary, FR_Name, FR_Ident, quote(FR_CMAF) FROM RF_FileReg ORDER BY FR_Primary;";

// One progress bar as the program draws it: `equals` '=' signs, '>',
// `blanks` blanks, a blank, the percentage and '%', a carriage return.
std::string bar(int equals, int blanks, const std::string& percent)
{
    return std::string(equals, '=') + ">" + std::string(blanks, ' ') + " " + percent + "%\r";
}
const std::string barAtZero = bar(1, 70, "0.00");
const std::string barAtFull = bar(70, 1, "100.00") + "\n";

class HocMerge : public Sedimark {
protected:
    void SetUp() override
    {
        Sedimark::SetUp();
        source = src + "/a.c";
        writeFile(source, lines(20));
    }

    // A database of the schema holding `inserts`, made by the sqlite3 shell.
    void makeDatabase(const std::string& path, const std::string& inserts)
    {
        int status = 0;
        capture("sqlite3", {QString::fromStdString(path), QString::fromStdString(schema + inserts)}, &status);
        ASSERT_EQ(status, 0) << path;
    }

    // sedimark in the merge mode over `source` (output directory `out`),
    // with `options` before the file and a standard-output log unless
    // `withLog` is false.
    RunResult merge(std::vector<std::string> options = {}, bool withLog = true)
    {
        std::vector<std::string> args = {"-po", "baseline::GenFromHoc"};
        if (withLog)
            args.insert(args.end(), {"-po", "baseline::log=-"});
        args.insert(args.end(), options.begin(), options.end());
        args.insert(args.end(), {"-op", out, source});
        return sedimark(args);
    }

    std::string source;
};

TEST_F(HocMerge, AHocRowReplacesTheBaselineRowWithItsStateAndTag1)
{
    makeDatabase(database, "INSERT INTO RF_FileReg VALUES(1, '" + source + "', '" + md5sum(source) + "', 0);"
                           "INSERT INTO DT_Suppression VALUES(1, 0, 5, 1, 7, 1);"
                           "INSERT INTO DT_Suppression VALUES(1, 0, 9, 2, 8, 1);");
    // The .hoc numbers the file 4; its row at 5:1 carries tag 7, and the
    // rows of file 9, which its own file table does not hold, stay out.
    makeDatabase(out + "/team.hoc", "INSERT INTO RF_FileReg VALUES(4, '" + source + "', 'other', 0);"
                                    "INSERT INTO DT_Suppression VALUES(4, 1, 5, 1, 7, 7);"
                                    "INSERT INTO DT_Suppression VALUES(4, 1, 30, 4, 9, 1);"
                                    "INSERT INTO DT_Suppression VALUES(9, 1, 40, 1, 1, 1);"
                                    "INSERT INTO DT_Suppression VALUES(9, 0, 9, 2, 8, 1);");

    const RunResult run = merge();
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(sql(rowsQuery), "1|1|5|1|7|1\n"
                              "1|0|9|2|8|1\n"
                              "1|1|30|4|9|1\n");
    // The file exists already: used as it is, identifiers not compared.
    EXPECT_EQ(sql(filesQuery), "1|" + source + "|" + md5sum(source) + "|0\n");
    EXPECT_EQ(countLogText(run.out, "Reading in errfile"), 0);
}

// A .hoc written by another tool may hold any value in its columns (here
// they are declared without a type, so every value stays as written): each
// is taken as a 32-bit number the way the merge has always read it (an
// integer cut to 32 bits, a real rounded, a decimal text read, anything
// else 0).
TEST_F(HocMerge, HocValuesOfEveryStorageClassAreReadAs32BitNumbers)
{
    makeDatabase(database, "INSERT INTO RF_FileReg VALUES(1, '" + source + "', '" + md5sum(source) + "', 0);");
    struct Case {
        const char* state;
        const char* line;
        const char* column;
        const char* message;
        const char* stored;  // state|line|column|message as the baseline holds it
    };
    const Case cases[] = {
        {"1", "4294967301", "2", "3", "1|5|2|3"},
        {"0", "2.5", "-2.5", "7.49", "0|3|-2|7"},
        {"' 1 '", "'12'", "' +13'", "'-14 '", "1|12|13|-14"},
        {"'abc'", "6", "'9223372036854775808'", "'0x10'", "0|6|0|0"},
        {"1", "x'3231'", "x'41'", "'99999999999'", "1|21|0|1215752191"},
        {"NULL", "'-9223372036854775808'", "'12abc'", "'1e3'", "0|0|0|0"},
    };
    std::string hoc = "CREATE TABLE RF_FileReg (FR_Primary INTEGER, FR_Name TEXT NULL, FR_Ident TEXT NULL, FR_CMAF "
                      "BOOLEAN NULL, PRIMARY KEY(FR_Primary));"
                      "CREATE TABLE DT_Suppression (SP_FileReg, SP_State, SP_Line, SP_Column, SP_Message, SP_Tag);"
                      "INSERT INTO RF_FileReg VALUES(4, '" + source + "', 'other', 0);";
    std::string expected;
    for (const Case& c : cases) {
        hoc += std::string("INSERT INTO DT_Suppression VALUES(4, ") + c.state + ", " + c.line + ", " + c.column +
               ", " + c.message + ", 1);";
        expected += std::string("1|") + c.stored + "\n";
    }
    int status = 0;
    capture("sqlite3", {QString::fromStdString(out + "/team.hoc"), QString::fromStdString(hoc)}, &status);
    ASSERT_EQ(status, 0);

    const RunResult run = merge();
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(sql("SELECT SP_FileReg, SP_State, SP_Line, SP_Column, SP_Message FROM DT_Suppression ORDER BY "
                  "rowid;"),
              expected);
    EXPECT_EQ(sql("SELECT DISTINCT typeof(SP_State) || typeof(SP_Line) || typeof(SP_Column) || typeof(SP_Message) "
                  "|| SP_Tag FROM DT_Suppression;"),
              "integerintegerintegerinteger1\n");
    EXPECT_EQ(countLogText(run.out, "ERROR: unable to add suppression from hoc"), 0);
}

// A .hoc whose rows cannot be read (here a view that fails on every row):
// the file's select fails on its first row and is reported; the other
// file's rows, which read, are merged.
TEST_F(HocMerge, AHocSelectThatFailsOnItsFirstRowIsReported)
{
    makeDatabase(database, "INSERT INTO RF_FileReg VALUES(1, '" + source + "', '" + md5sum(source) + "', 0);");
    int status = 0;
    capture("sqlite3",
            {QString::fromStdString(out + "/team.hoc"),
             QString::fromStdString(
                 "CREATE TABLE RF_FileReg (FR_Primary INTEGER, FR_Name TEXT NULL, FR_Ident TEXT NULL, FR_CMAF BOOLEAN "
                 "NULL, PRIMARY KEY(FR_Primary));"
                 "CREATE TABLE stored (f, s, l, c, m, t);"
                 "CREATE VIEW DT_Suppression AS SELECT f AS SP_FileReg, s AS SP_State, l AS SP_Line, c AS SP_Column, "
                 "m AS SP_Message, CASE WHEN f = 4 THEN abs(-9223372036854775807 - 1) ELSE t END AS SP_Tag FROM stored;"
                 "INSERT INTO RF_FileReg VALUES(4, '" + source + "', 'x', 0);"
                 "INSERT INTO RF_FileReg VALUES(5, '" + src + "/b.c', 'y', 0);"
                 "INSERT INTO stored VALUES(4, 1, 2, 3, 4, 1);"
                 "INSERT INTO stored VALUES(5, 1, 6, 7, 8, 1);")},
            &status);
    ASSERT_EQ(status, 0);
    writeFile(src + "/b.c", "b\n");

    const RunResult run = merge();
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(countLogText(run.out, "ERROR: unable to retrieve suppressions from the hoc file"), 1) << run.out;
    EXPECT_EQ(sql("SELECT FR_Name, SP_State, SP_Line, SP_Column, SP_Message, SP_Tag FROM DT_Suppression JOIN "
                  "RF_FileReg ON SP_FileReg = FR_Primary;"),
              src + "/b.c|1|6|7|8|1\n");
}

TEST_F(HocMerge, ANewFileGetsCmafZeroAndTheMd5OfItsExpandedPath)
{
    const std::string rooted = src + "/new.c";
    const std::string absolute = src + "/sub/abs.c";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(src + "/sub")));
    writeFile(rooted, lines(12, "new"));
    writeFile(absolute, lines(7, "abs"));
    makeDatabase(out + "/team.hoc", "INSERT INTO RF_FileReg VALUES(1, '$ROOTPATH/new.c', 'theirs', 1);"
                                    "INSERT INTO RF_FileReg VALUES(2, '" + absolute + "', 'theirs', 1);"
                                    "INSERT INTO DT_Suppression VALUES(1, 1, 3, 2, 50, 1);"
                                    "INSERT INTO DT_Suppression VALUES(2, 0, 6, 1, 51, 1);");

    const RunResult first = merge({"-sop", src});
    ASSERT_EQ(first.status, 0) << first.err;
    // Names in the .hoc's name order; a name under the source path stored
    // with "$ROOTPATH".
    EXPECT_EQ(sql(filesQuery), "1|$ROOTPATH/new.c|" + md5sum(rooted) + "|0\n"
                               "2|$ROOTPATH/sub/abs.c|" + md5sum(absolute) + "|0\n");
    EXPECT_EQ(sql("SELECT typeof(FR_CMAF) FROM RF_FileReg;"), "integer\ninteger\n");
    EXPECT_EQ(sql(rowsQuery), "1|1|3|2|50|1\n2|0|6|1|51|1\n");
    EXPECT_EQ(countLogText(first.out, "adding file to filetable :  $ROOTPATH/new.c"), 1);
    EXPECT_EQ(countLogText(first.out, "adding file to filetable :  " + absolute), 1);

    // The next merge finds the files unchanged: nothing is dropped.
    const std::string before = sql(".dump");
    const RunResult second = merge({"-sop", src});
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(sql(".dump"), before);
    EXPECT_TRUE(logTextsStartingWith(second.out, "WARNING: Idents are different").empty()) << second.out;
}

TEST_F(HocMerge, TheBarCountsTheStoredFilesAndTheHocFiles)
{
    const std::string other = src + "/b.c";
    writeFile(other, lines(3));
    makeDatabase(database, "INSERT INTO RF_FileReg VALUES(1, '" + source + "', '" + md5sum(source) + "', 0);"
                           "INSERT INTO RF_FileReg VALUES(2, '" + other + "', '" + md5sum(other) + "', 0);");
    makeDatabase(out + "/team.hoc", "INSERT INTO RF_FileReg VALUES(1, '" + src + "/c.c', 'x', 0);");

    // Without a log standard output holds the bars alone: 0 % at the start,
    // then one bar before each of the two stored files and the .hoc file.
    const RunResult run = merge({}, false);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, barAtZero + bar(24, 47, "33.33") + bar(48, 23, "66.67") + barAtFull);
}

TEST_F(HocMerge, WithNoHocFoundTheStoredFilesAreStillReidentified)
{
    writeScript(root + "/same.sh", "exit 0\n");
    const std::string other = src + "/b.c";
    writeFile(other, lines(3));
    makeDatabase(database, "INSERT INTO RF_FileReg VALUES(1, '$ROOTPATH/a.c', 'old', 0);"
                           "INSERT INTO RF_FileReg VALUES(2, '" + other + "', 'kept', 0);"
                           "INSERT INTO DT_Suppression VALUES(1, 1, 4, 0, 9, 1);");

    const RunResult run = merge({"-sop", src, "-sdt", root + "/same.sh"}, false);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, barAtZero + bar(36, 35, "50.00") + barAtFull);
    // A name outside the source path keeps its stored identifier.
    EXPECT_EQ(sql(filesQuery), "1|$ROOTPATH/a.c|" + md5sum(source) + "|0\n2|" + other + "|kept|0\n");
    EXPECT_EQ(sql(rowsQuery), "1|1|4|0|9|1\n");
}

TEST_F(HocMerge, DiagnosticsFilesAndHocFilesStayByteIdentical)
{
    writeErr(errOf(source), {{source, 4, 1, 77}, {source, 8, 2, 78}});
    const std::string lone = src + "/lone.c";
    writeFile(lone, lines(2));
    writeErr(errOf(lone), {{lone, 1, 1, 79}});
    makeDatabase(out + "/team.hoc", "INSERT INTO RF_FileReg VALUES(1, '" + source + "', 'x', 0);"
                                    "INSERT INTO DT_Suppression VALUES(1, 1, 4, 1, 77, 1);");
    // A ".hoc" that is no database: its failure is logged and the run goes on.
    writeFile(out + "/broken.hoc", "not a database\n");
    const QStringList listingBefore = QDir(QString::fromStdString(out)).entryList(QDir::AllEntries | QDir::Hidden);
    const std::string errBefore = readFile(errOf(source));
    const std::string loneBefore = readFile(errOf(lone));
    const std::string hocBefore = readFile(out + "/team.hoc");

    const RunResult run = sedimark({"-po", "baseline::GenFromHoc", "-po", "baseline::log=-", "-updateerr", "-op",
                                    out, source, lone});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readFile(errOf(source)), errBefore);
    EXPECT_EQ(readFile(errOf(lone)), loneBefore);
    EXPECT_EQ(readFile(out + "/team.hoc"), hocBefore);
    EXPECT_EQ(readFile(out + "/broken.hoc"), "not a database\n");
    EXPECT_EQ(QDir(QString::fromStdString(out)).entryList(QDir::AllEntries | QDir::Hidden), listingBefore);
    EXPECT_EQ(countLogText(run.out, "Reading in errfile"), 0);
    EXPECT_EQ(countLogText(run.out, "Will be updating err files with suppressions"), 1);
    EXPECT_EQ(countLogText(run.out, "ERROR : unable to retrieve files from hoc " + out + "/broken.hoc"), 1);
    // Only the .hoc's row: the diagnostics were not imported.
    EXPECT_EQ(sql(rowsQuery), "1|1|4|1|77|1\n");
}

TEST_F(HocMerge, TheCrossModuleFilesDirectoryIsSearchedAndAHocThatDoesNotOpenIsPassedOver)
{
    const std::string elsewhere = root + "/xm";
    const std::string crossModule = elsewhere + "/cm.c";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(elsewhere)));
    writeFile(crossModule, lines(2));
    makeDatabase(elsewhere + "/cm.hoc", "INSERT INTO RF_FileReg VALUES(1, '" + crossModule + "', 'x', 0);"
                                        "INSERT INTO DT_Suppression VALUES(1, 0, 1, 1, 60, 1);");
    // A directory whose name matches counts in the bar and opens as no database.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(out + "/dir.hoc")));

    const RunResult run = merge({"-cmaf", crossModule});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(sql(filesQuery), "1|" + crossModule + "|" + md5sum(crossModule) + "|0\n");
    EXPECT_EQ(sql(rowsQuery), "1|0|1|1|60|1\n");
    EXPECT_TRUE(logTextsStartingWith(run.out, "ERROR").empty()) << run.out;
    EXPECT_NE(run.out.find(bar(36, 35, "50.00") + barAtFull), std::string::npos) << run.out;
}

TEST_F(HocMerge, AFileWhoseRegistrationFailsGetsNoRows)
{
    makeDatabase(database, "CREATE TRIGGER refuse BEFORE INSERT ON RF_FileReg BEGIN SELECT RAISE(ABORT, 'refused'); "
                           "END;");
    makeDatabase(out + "/team.hoc", "INSERT INTO RF_FileReg VALUES(1, '" + source + "', 'x', 0);"
                                    "INSERT INTO DT_Suppression VALUES(1, 1, 2, 2, 5, 1);");

    const RunResult run = merge();
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(countLogText(run.out, "ERROR : unable to add file"), 1) << run.out;
    // Then SQLite's reason and the driver's text.
    const std::vector<std::string> texts = logTexts(run.out);
    const auto failure = std::find(texts.begin(), texts.end(), "ERROR : unable to add file");
    ASSERT_GT(std::distance(failure, texts.end()), 2) << run.out;
    EXPECT_EQ(failure[1], "refused");
    EXPECT_EQ(failure[2], "Unable to fetch row");
    // No row under a number that names no file.
    EXPECT_EQ(sql(filesQuery), "");
    EXPECT_EQ(sql(rowsQuery), "");
}

// The stored files are walked in the order of their names as stored, code
// unit by code unit ("B.h" before "a.h"), and so are a ".hoc" file's names:
// the log lines, the diff tool's calls and the moved rows follow it.
TEST_F(HocMerge, FilesAreTakenInTheOrderOfTheirNamesAsStored)
{
    for (const char* name : {"a.h", "B.h", "c.h"}) writeFile(src + "/" + name, lines(4, name));
    writeFile(src + "/B.c", lines(2));
    // Every stored file changed; the tool records its calls and reports no
    // difference, so each file's rows are written again at their lines.
    const std::string calls = root + "/calls.txt";
    writeScript(root + "/record.sh", "echo \"$1\" >>" + calls + "\nexit 0\n");
    makeDatabase(database, "INSERT INTO RF_FileReg VALUES(1, '$ROOTPATH/a.h', 'old-a', 0);"
                           "INSERT INTO RF_FileReg VALUES(2, '$ROOTPATH/c.h', 'old-c', 0);"
                           "INSERT INTO RF_FileReg VALUES(3, '$ROOTPATH/B.h', 'old-B', 0);"
                           "INSERT INTO DT_Suppression VALUES(1, 1, 2, 1, 10, 1);"
                           "INSERT INTO DT_Suppression VALUES(2, 0, 3, 1, 30, 1);"
                           "INSERT INTO DT_Suppression VALUES(3, 1, 4, 1, 20, 1);");
    makeDatabase(out + "/team.hoc", "INSERT INTO RF_FileReg VALUES(1, '" + source + "', 'x', 0);"
                                    "INSERT INTO RF_FileReg VALUES(2, '" + src + "/B.c', 'y', 0);"
                                    "INSERT INTO DT_Suppression VALUES(1, 0, 1, 1, 50, 1);"
                                    "INSERT INTO DT_Suppression VALUES(2, 0, 2, 1, 60, 1);");

    const RunResult run = merge({"-sop", src, "-sdt", root + "/record.sh %BF"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(logTextsStartingWith(run.out, "WARNING: Idents are different"),
              (std::vector<std::string>{"WARNING: Idents are different :  old-B != " + md5sum(src + "/B.h"),
                                        "WARNING: Idents are different :  old-a != " + md5sum(src + "/a.h"),
                                        "WARNING: Idents are different :  old-c != " + md5sum(src + "/c.h")}));
    EXPECT_EQ(logTextsStartingWith(run.out, "adding file to filetable"),
              (std::vector<std::string>{"adding file to filetable :  " + src + "/B.c",
                                        "adding file to filetable :  " + source}));
    EXPECT_EQ(readFile(calls), src + "/B.h\n" + src + "/a.h\n" + src + "/c.h\n");
    // Rows in the order they were written: the moved rows file by file,
    // then the .hoc's.
    EXPECT_EQ(sql("SELECT FR_Name, SP_Line, SP_Message FROM DT_Suppression JOIN RF_FileReg ON SP_FileReg = "
                  "FR_Primary ORDER BY DT_Suppression.rowid;"),
              "$ROOTPATH/B.h|4|20\n$ROOTPATH/a.h|2|10\n$ROOTPATH/c.h|3|30\n"
              "$ROOTPATH/B.c|2|60\n$ROOTPATH/a.c|1|50\n");
}

// A .hoc file's rows are written as if one merge insert ran per row, in the
// order the .hoc gives them: the sqlite3 shell, copying the same rows with
// one INSERT OR REPLACE ... SELECT per file into a copy of the baseline, is
// the reference for the rows, their states and their order. The files hold
// 1, 127 and 64 rows; some rows repeat a key of the baseline or of an earlier
// row of the .hoc (their tags differ there, the merge writes tag 1).
TEST_F(HocMerge, RowsAreWrittenAsOneInsertPerRowInTheHocsOrder)
{
    const std::string second = src + "/b.c";
    const std::string third = src + "/c.c";
    for (const std::string& file : {second, third}) writeFile(file, lines(2));
    std::string baseline = "INSERT INTO RF_FileReg VALUES(1, '" + source + "', '" + md5sum(source) + "', 0);"
                           "INSERT INTO RF_FileReg VALUES(2, '" + second + "', '" + md5sum(second) + "', 0);"
                           "INSERT INTO RF_FileReg VALUES(3, '" + third + "', '" + md5sum(third) + "', 0);";
    for (int line = 1; line <= 40; line += 3)
        baseline += "INSERT INTO DT_Suppression VALUES(2, 1, " + std::to_string(line) + ", 1, 7, 1);";
    baseline += "INSERT INTO DT_Suppression VALUES(3, 0, 9, 9, 9, 1);";
    makeDatabase(database, baseline);
    std::string hoc = "INSERT INTO RF_FileReg VALUES(10, '" + source + "', 'x', 0);"
                      "INSERT INTO RF_FileReg VALUES(20, '" + second + "', 'x', 0);"
                      "INSERT INTO RF_FileReg VALUES(30, '" + third + "', 'x', 0);"
                      "INSERT INTO DT_Suppression VALUES(10, 1, 3, 3, 3, 1);";
    // Lines in a scrambled order, so that the .hoc's row order is not its
    // key order; every tenth row repeats an earlier key under tag 2.
    for (int i = 0; i < 127; ++i) {
        const int line = (i * 37) % 127 + 1;
        hoc += "INSERT INTO DT_Suppression VALUES(20, " + std::to_string(i % 2) + ", " + std::to_string(line) +
               ", 1, 7, 1);";
        if (i % 10 == 9)
            hoc += "INSERT INTO DT_Suppression VALUES(20, " + std::to_string((i + 1) % 2) + ", " +
                   std::to_string((i * 37 - 370 + 127 * 10) % 127 + 1) + ", 1, 7, 2);";
    }
    for (int i = 0; i < 64; ++i)
        hoc += "INSERT INTO DT_Suppression VALUES(30, 1, " + std::to_string(64 - i) + ", 2, 8, 1);";
    makeDatabase(out + "/team.hoc", hoc);
    const std::string reference = root + "/reference.sup";
    ASSERT_TRUE(QFile::copy(QString::fromStdString(database), QString::fromStdString(reference)));
    sql("ATTACH '" + out + "/team.hoc' AS hoc; BEGIN;"
        "INSERT OR REPLACE INTO DT_Suppression SELECT 1, SP_State, SP_Line, SP_Column, SP_Message, 1 "
        "FROM hoc.DT_Suppression WHERE SP_FileReg = 10;"
        "INSERT OR REPLACE INTO DT_Suppression SELECT 2, SP_State, SP_Line, SP_Column, SP_Message, 1 "
        "FROM hoc.DT_Suppression WHERE SP_FileReg = 20;"
        "INSERT OR REPLACE INTO DT_Suppression SELECT 3, SP_State, SP_Line, SP_Column, SP_Message, 1 "
        "FROM hoc.DT_Suppression WHERE SP_FileReg = 30; COMMIT;",
        reference);

    const RunResult run = merge();
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string byRowid = "SELECT rowid, * FROM DT_Suppression ORDER BY rowid;";
    EXPECT_EQ(sql(byRowid), sql(byRowid, reference));
    EXPECT_EQ(sql("SELECT count(*) FROM DT_Suppression;"), "193\n");
    EXPECT_EQ(countLogText(run.out, "ERROR: unable to add suppression from hoc"), 0);
}

// A row that the baseline refuses (a constraint, a trigger) fails alone: it
// is logged once, and every other row of its file is written, in order.
struct RefusedRowCase {
    const char* name;
    const char* table;    // DT_Suppression's column list with its constraints
    const char* trigger;  // a trigger of the baseline, or ""
};

void PrintTo(const RefusedRowCase& c, std::ostream* os)
{
    *os << c.name;
}

class HocMergeRefusedRow : public HocMerge, public ::testing::WithParamInterface<RefusedRowCase> {};

TEST_P(HocMergeRefusedRow, OnlyThatRowIsLost)
{
    const RefusedRowCase& c = GetParam();
    std::string baseline = std::string("CREATE TABLE RF_FileReg (FR_Primary INTEGER, FR_Name TEXT NULL, FR_Ident TEXT "
                                       "NULL, FR_CMAF BOOLEAN NULL, PRIMARY KEY(FR_Primary));"
                                       "CREATE TABLE DT_Tag (TG_Primary, TG_Name TEXT, PRIMARY KEY(TG_Primary));"
                                       "INSERT INTO DT_Tag VALUES(1, 'BLSup');"
                                       "CREATE TABLE DT_Suppression (") +
                           c.table + ");"
                           "CREATE TABLE fired (n INTEGER);"
                           "INSERT INTO RF_FileReg VALUES(1, '" + source + "', '" + md5sum(source) + "', 0);"
                           "INSERT INTO DT_Suppression VALUES(1, 0, 20, 1, 7, 1);" +
                           c.trigger;
    int status = 0;
    capture("sqlite3", {QString::fromStdString(database), QString::fromStdString(baseline)}, &status);
    ASSERT_EQ(status, 0);
    std::string hoc = "INSERT INTO RF_FileReg VALUES(4, '" + source + "', 'x', 0);";
    std::string expected;
    for (int line = 1; line <= 70; ++line) {
        hoc += "INSERT INTO DT_Suppression VALUES(4, 1, " + std::to_string(line) + ", 1, 7, 1);";
        if (line != 13)
            expected += std::to_string(line) + "|1\n";
    }
    makeDatabase(out + "/team.hoc", hoc);

    const RunResult run = merge();
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(countLogText(run.out, "ERROR: unable to add suppression from hoc"), 1) << run.out;
    EXPECT_EQ(sql("SELECT SP_Line, SP_State FROM DT_Suppression ORDER BY rowid;"), expected);
    if (std::string(c.trigger).find("fired") != std::string::npos) {
        // Each written row fired the trigger once: none was written twice.
        EXPECT_EQ(sql("SELECT count(*) FROM fired;"), "69\n");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, HocMergeRefusedRow,
    ::testing::Values(
        RefusedRowCase{"Check",
                       "SP_FileReg INTEGER, SP_State INTEGER, SP_Line INTEGER CHECK (SP_Line <> 13), SP_Column "
                       "INTEGER, SP_Message INTEGER, SP_Tag INTEGER, PRIMARY KEY(SP_FileReg, SP_Line, SP_Column, "
                       "SP_Message, SP_Tag)",
                       ""},
        // RAISE(FAIL) keeps what its statement wrote before the row.
        RefusedRowCase{"TriggerFails",
                       "SP_FileReg INTEGER, SP_State INTEGER, SP_Line INTEGER, SP_Column INTEGER, SP_Message INTEGER, "
                       "SP_Tag INTEGER, PRIMARY KEY(SP_FileReg, SP_Line, SP_Column, SP_Message, SP_Tag)",
                       "CREATE TRIGGER refuse BEFORE INSERT ON DT_Suppression WHEN NEW.SP_Line = 13 BEGIN SELECT "
                       "RAISE(FAIL, 'refused'); END;"
                       "CREATE TRIGGER count AFTER INSERT ON DT_Suppression BEGIN INSERT INTO fired VALUES(1); END;"},
        RefusedRowCase{"TriggerAborts",
                       "SP_FileReg INTEGER, SP_State INTEGER, SP_Line INTEGER, SP_Column INTEGER, SP_Message INTEGER, "
                       "SP_Tag INTEGER, PRIMARY KEY(SP_FileReg, SP_Line, SP_Column, SP_Message, SP_Tag)",
                       "CREATE TRIGGER refuse BEFORE INSERT ON DT_Suppression WHEN NEW.SP_Line = 13 BEGIN SELECT "
                       "RAISE(ABORT, 'refused'); END;"
                       "CREATE TRIGGER count AFTER INSERT ON DT_Suppression BEGIN INSERT INTO fired VALUES(1); END;"}),
    [](const ::testing::TestParamInfo<RefusedRowCase>& info) { return std::string(info.param.name); });

// A stored file whose identifier changed, under three diff tools. The old
// file had 20 lines; lines 5 and 6 are gone from the new one.
struct MoveCase {
    const char* name;
    const char* tool;  // the -sdt value; %OLD stands for the old copy's directory
    const char* rows;  // the stored rows afterwards
    int lostLogged;    // "Unable to retain active suppression" lines
};

void PrintTo(const MoveCase& c, std::ostream* os)
{
    *os << c.name;
}

class HocMergeMoves : public HocMerge, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(HocMergeMoves, RowsFollowTheToolsLinePatch)
{
    const MoveCase& c = GetParam();
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(root + "/old")));
    writeFile(root + "/old/a.c", lines(20));
    std::string edited;
    for (int i = 1; i <= 20; ++i)
        if (i != 5 && i != 6)
            edited += "line " + std::to_string(i) + "\n";
    writeFile(source, edited);
    writeScript(root + "/nodiff.sh", "exit 0\n");
    writeScript(root + "/fails.sh", "echo broken >&2\nexit 3\n");
    makeDatabase(database, "INSERT INTO RF_FileReg VALUES(1, '$ROOTPATH/a.c', '" + md5sum(root + "/old/a.c") +
                               "', 0);"
                               "INSERT INTO DT_Suppression VALUES(1, 1, 5, 3, 100, 1);"
                               "INSERT INTO DT_Suppression VALUES(1, 0, 6, 1, 101, 1);"
                               "INSERT INTO DT_Suppression VALUES(1, 1, 10, 2, 102, 1);"
                               "INSERT INTO DT_Suppression VALUES(1, 0, 12, 0, 103, 1);");
    std::string tool = c.tool;
    tool.replace(tool.find("%OLD"), 4, root);

    const RunResult run = merge({"-sop", src, "-sdt", tool});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(sql(rowsQuery), c.rows) << run.out;
    EXPECT_EQ(sql(filesQuery), "1|$ROOTPATH/a.c|" + md5sum(source) + "|0\n");
    EXPECT_EQ(countLogText(run.out, "WARNING: Idents are different :  " + md5sum(root + "/old/a.c") +
                                        " != " + md5sum(source)),
              1);
    EXPECT_EQ(countLogText(run.out, "WARNING: Patching suppression records to new location"), 1);
    const std::vector<std::string> lost = logTextsStartingWith(run.out, "Unable to retain active suppression");
    ASSERT_EQ(int(lost.size()), c.lostLogged) << run.out;
    if (c.lostLogged) {
        EXPECT_EQ(lost[0], "Unable to retain active suppression : 1, 5, 3, 100");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tools, HocMergeMoves,
    ::testing::Values(
        // GNU diff reports "5,6d4": the active row on line 5 is lost and
        // logged, the inactive one on line 6 dropped silently, the others
        // moved up by two.
        MoveCase{"GnuDiff", "diff %OLD/old/%Bf %BF", "1|1|8|2|102|1\n1|0|10|0|103|1\n", 1},
        // No differences: every line maps to itself.
        MoveCase{"NoDifferences", "%OLD/nodiff.sh",
                 "1|1|5|3|100|1\n1|0|6|1|101|1\n1|1|10|2|102|1\n1|0|12|0|103|1\n", 0},
        // A failing tool gives no patch: the file's rows are dropped.
        MoveCase{"FailingTool", "%OLD/fails.sh", "", 0}),
    [](const ::testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

// A changed file whose rows cannot be moved keeps its old identifier and its
// rows where they were, with their states, so that the next run moves them;
// no loss is logged for rows that were kept.
struct RefusedCase {
    const char* name;
    const char* trigger;  // the statement SQLite refuses
    const char* logged;   // the failure's log line that names the file, before the name
    bool activeRows;      // the stored file has active rows
};

void PrintTo(const RefusedCase& c, std::ostream* os)
{
    *os << c.name;
}

class HocMergeRefused : public HocMerge, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(HocMergeRefused, KeepsTheOldIdentifierUntilTheRowsAreMoved)
{
    const RefusedCase& c = GetParam();
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(root + "/old")));
    writeFile(root + "/old/a.c", lines(20));
    // Two new lines at the top, line 8 deleted.
    std::string edited = "new 1\nnew 2\n";
    for (int i = 1; i <= 20; ++i)
        if (i != 8)
            edited += "line " + std::to_string(i) + "\n";
    writeFile(source, edited);
    const std::string oldIdent = md5sum(root + "/old/a.c");
    const std::string state = c.activeRows ? "1" : "0";
    makeDatabase(database, "INSERT INTO RF_FileReg VALUES(1, '$ROOTPATH/a.c', '" + oldIdent + "', 0);"
                           "INSERT INTO DT_Suppression VALUES(1, " + state + ", 5, 3, 100, 1);"
                           "INSERT INTO DT_Suppression VALUES(1, " + state + ", 8, 1, 104, 1);"
                           "INSERT INTO DT_Suppression VALUES(1, 0, 12, 0, 103, 1);");
    sql(std::string("CREATE TRIGGER refuse ") + c.trigger + " BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    const std::string before = sql(".dump");
    const std::vector<std::string> options = {"-sop", src, "-sdt", "diff " + root + "/old/%Bf %BF"};

    const RunResult refused = merge(options);
    // A refused statement loses only its file's move, not the run.
    ASSERT_EQ(refused.status, 0) << refused.err;
    EXPECT_EQ(sql(".dump"), before);
    EXPECT_EQ(countLogText(refused.out, std::string(c.logged) + src + "/a.c"), 1) << refused.out;
    EXPECT_TRUE(logTextsStartingWith(refused.out, "Unable to retain active suppression").empty()) << refused.out;
    if (std::string(c.trigger).find("INSERT") != std::string::npos) {
        // The refused insert says so once, and then which file keeps its rows.
        const std::vector<std::string> texts = logTexts(refused.out);
        const auto failed = std::find(texts.begin(), texts.end(), "Unable to insert suppression");
        ASSERT_NE(failed, texts.end()) << refused.out;
        EXPECT_EQ(std::count(texts.begin(), texts.end(), "Unable to insert suppression"), 1) << refused.out;
        ASSERT_NE(failed + 1, texts.end()) << refused.out;
        EXPECT_EQ(failed[1], "Skipping update for file :  " + src + "/a.c") << refused.out;
    }

    // Once the statement goes through, the next run moves the rows.
    sql("DROP TRIGGER refuse;");
    const RunResult moved = merge(options);
    ASSERT_EQ(moved.status, 0) << moved.err;
    EXPECT_EQ(sql(filesQuery), "1|$ROOTPATH/a.c|" + md5sum(source) + "|0\n");
    EXPECT_EQ(sql(rowsQuery), "1|" + state + "|7|3|100|1\n1|0|13|0|103|1\n");
    EXPECT_EQ(logTextsStartingWith(moved.out, "Unable to retain active suppression"),
              c.activeRows ? std::vector<std::string>{"Unable to retain active suppression : 1, 8, 1, 104"}
                           : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Statements, HocMergeRefused,
    ::testing::Values(RefusedCase{"RowDelete", "BEFORE DELETE ON DT_Suppression",
                                  "ERROR: Unable to delete suppression records for :  ", true},
                      RefusedCase{"IdentUpdate", "BEFORE UPDATE ON RF_FileReg", "Skipping update for file :  ", true},
                      RefusedCase{"IdentUpdateNoActiveRow", "BEFORE UPDATE ON RF_FileReg",
                                  "Skipping update for file :  ", false},
                      RefusedCase{"RowInsert", "BEFORE INSERT ON DT_Suppression", "Skipping update for file :  ",
                                  true},
                      RefusedCase{"RowInsertNoActiveRow", "BEFORE INSERT ON DT_Suppression",
                                  "Skipping update for file :  ", false}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// A stored file that cannot be identified is no change.
struct UnknownCase {
    const char* name;
    bool withSourcePath;
};

void PrintTo(const UnknownCase& c, std::ostream* os)
{
    *os << c.name;
}

class HocMergeUnknown : public HocMerge, public ::testing::WithParamInterface<UnknownCase> {};

TEST_P(HocMergeUnknown, KeepsItsIdentifierAndRows)
{
    writeScript(root + "/fails.sh", "exit 3\n");
    makeDatabase(database, "INSERT INTO RF_FileReg VALUES(1, '$ROOTPATH/gone.c', 'stored', 0);"
                           "INSERT INTO DT_Suppression VALUES(1, 1, 5, 3, 100, 1);"
                           "INSERT INTO DT_Suppression VALUES(1, 0, 6, 1, 101, 1);");
    std::vector<std::string> options = {"-sdt", root + "/fails.sh"};
    if (GetParam().withSourcePath)
        options.insert(options.end(), {"-sop", src});

    const RunResult run = merge(options);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(sql(filesQuery), "1|$ROOTPATH/gone.c|stored|0\n");
    EXPECT_EQ(sql(rowsQuery), "1|1|5|3|100|1\n1|0|6|1|101|1\n");
    const std::string expanded = (GetParam().withSourcePath ? src : std::string()) + "/gone.c";
    EXPECT_EQ(countLogText(run.out, "WARNING: Unable to identify file, keeping its stored identifier :  " + expanded),
              1)
        << run.out;
    EXPECT_TRUE(logTextsStartingWith(run.out, "WARNING: Idents are different").empty());
}

INSTANTIATE_TEST_SUITE_P(Names, HocMergeUnknown,
                         ::testing::Values(UnknownCase{"MissingUnderTheSourcePath", true},
                                           UnknownCase{"RootPathNameWithoutSourcePath", false}),
                         [](const ::testing::TestParamInfo<UnknownCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(HocMerge, OneHocReachedThroughTwoSpellingsIsMergedOnce)
{
    // OUT is the output directory under another letter case (a link: this
    // file system tells case apart).
    ASSERT_TRUE(QFile::link(QString::fromStdString(out), QString::fromStdString(root + "/OUT")));
    const std::string second = src + "/b.c";
    const std::string third = src + "/c.c";
    for (const std::string& file : {second, third}) writeFile(file, lines(2));
    makeDatabase(out + "/team.hoc", "INSERT INTO RF_FileReg VALUES(3, '" + source + "', 'x', 0);"
                                    "INSERT INTO DT_Suppression VALUES(3, 1, 2, 2, 5, 1);");

    const RunResult run = sedimark({"-po", "baseline::GenFromHoc", "-op", out, source, second, "-op",
                                    root + "/OUT", third});
    ASSERT_EQ(run.status, 0) << run.err;
    // One .hoc file and no stored file: a single bar after the first.
    EXPECT_EQ(run.out, barAtZero + barAtFull);
    EXPECT_EQ(sql(filesQuery), "1|" + source + "|" + md5sum(source) + "|0\n");
    EXPECT_EQ(sql(rowsQuery), "1|1|2|2|5|1\n");
}

// Two ".hoc" files whose names differ in the case of a non-ASCII letter are
// two files: only ASCII letter case is ignored.
TEST_F(HocMerge, HocFilesThatDifferInANonAsciiLetterCaseAreBothMerged)
{
    const std::string second = src + "/b.c";
    writeFile(second, lines(2));
    makeDatabase(out + "/\xc3\x84.hoc", "INSERT INTO RF_FileReg VALUES(1, '" + source + "', 'x', 0);"
                                         "INSERT INTO DT_Suppression VALUES(1, 1, 2, 2, 5, 1);");
    makeDatabase(out + "/\xc3\xa4.hoc", "INSERT INTO RF_FileReg VALUES(1, '" + second + "', 'x', 0);"
                                         "INSERT INTO DT_Suppression VALUES(1, 0, 1, 1, 6, 1);");

    const RunResult run = merge();
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(sql("SELECT FR_Name, SP_State, SP_Line, SP_Message FROM RF_FileReg JOIN DT_Suppression ON "
                  "SP_FileReg = FR_Primary ORDER BY FR_Name;"),
              source + "|1|2|5\n" + second + "|0|1|6\n");
}

}  // namespace
}  // namespace e2e

// A first baseline and a repeated one: the schema, the stored files with
// their MD5 identifiers and rows, the log of a first run, and a second run
// over the same analysis that changes nothing.

#include "e2e_harness.h"

#include <QFile>

namespace e2e {
namespace {

class FirstRun : public Sedimark {
protected:
    void SetUp() override
    {
        Sedimark::SetUp();
        header = src + "/b.h";
        source = src + "/main.c";
        writeFile(header, lines(20, "header"));
        writeFile(source, lines(30, "source"));
        // Three diagnostics in the header, two (one repeated) in the source.
        writeErr(errOf(source), {{source, 12, 3, 101},
                                 {header, 5, 1, 7},
                                 {header, 5, 9, 7},
                                 {header, 17, 2, 2500},
                                 {source, 3, 0, 99},
                                 {source, 12, 3, 101}});
    }

    std::string header, source;
};

TEST_F(FirstRun, TheSchemaIsTheSevenStatements)
{
    ASSERT_EQ(sedimark({"-op", out, source}).status, 0);
    EXPECT_EQ(sql("SELECT type, name, tbl_name, sql FROM sqlite_master WHERE sql IS NOT NULL ORDER BY rowid;"),
              "table|RF_FileReg|RF_FileReg|CREATE TABLE RF_FileReg (FR_Primary INTEGER, FR_Name TEXT NULL, FR_Ident "
              "TEXT NULL, FR_CMAF BOOLEAN NULL, PRIMARY KEY(FR_Primary))\n"
              "index|IDX_RF_FileReg|RF_FileReg|CREATE INDEX IDX_RF_FileReg ON RF_FileReg(FR_Name)\n"
              "table|DT_Tag|DT_Tag|CREATE TABLE DT_Tag (TG_Primary, TG_Name TEXT, PRIMARY KEY(TG_Primary))\n"
              "index|IDX_DT_Tag|DT_Tag|CREATE INDEX IDX_DT_Tag ON DT_Tag(TG_Name)\n"
              "table|DT_Suppression|DT_Suppression|CREATE TABLE DT_Suppression (SP_FileReg INTEGER, SP_State "
              "INTEGER, SP_Line INTEGER, SP_Column INTEGER, SP_Message INTEGER, SP_Tag INTEGER, PRIMARY "
              "KEY(SP_FileReg, SP_Line, SP_Column, SP_Message, SP_Tag), FOREIGN KEY(SP_FileReg) REFERENCES "
              "RF_FileReg(FR_Primary), FOREIGN KEY(SP_Tag) REFERENCES DT_Tag(TG_Primary))\n"
              "index|IDX_DT_Suppression|DT_Suppression|CREATE INDEX IDX_DT_Suppression ON "
              "DT_Suppression(SP_FileReg)\n");
    EXPECT_EQ(sql("SELECT quote(TG_Primary), quote(TG_Name) FROM DT_Tag;"), "1|'BLSup'\n");
}

TEST_F(FirstRun, FilesGetTheirMd5AndOneRowPerDiagnosticLocation)
{
    const RunResult run = sedimark({"-op", out, source});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // Registered in the collector's order: names byte by byte.
    EXPECT_EQ(sql("SELECT FR_Primary, FR_Name, FR_Ident, quote(FR_CMAF) FROM RF_FileReg ORDER BY FR_Primary;"),
              "1|" + header + "|" + md5sum(header) + "|0\n2|" + source + "|" + md5sum(source) + "|0\n");
    EXPECT_EQ(sql("SELECT SP_FileReg, SP_State, SP_Line, SP_Column, quote(SP_Message), SP_Tag FROM DT_Suppression "
                  "ORDER BY SP_FileReg, SP_Line, SP_Column;"),
              "1|0|5|1|7|1\n"
              "1|0|5|9|7|1\n"
              "1|0|17|2|2500|1\n"
              "2|0|3|0|99|1\n"
              "2|0|12|3|101|1\n");
}

TEST_F(FirstRun, TheSameAnalysisTwiceChangesNothing)
{
    ASSERT_EQ(sedimark({"-op", out, source}).status, 0);
    const std::string first = sql(".dump");
    const RunResult again = sedimark({"-op", out, source, "-po", "baseline::log=-"});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(sql(".dump"), first);
    EXPECT_EQ(countLogText(again.out, "adding file to filetable :  " + source), 0);
    // Stored names outside a source path keep their stored identifier.
    EXPECT_EQ(countLogText(again.out, "Hash :  " + md5sum(source) + " " + source), 0);
}

// A second run stores exactly the rows whose keys are not stored: a stored
// key keeps its state; a stored row that differs in its tag, or holds a text
// where the key has a number, is another key. New rows come in the
// collector's order (header first; message ids as text).
TEST_F(FirstRun, AnotherRunAddsOnlyTheKeysNotStoredInTheCollectorsOrder)
{
    ASSERT_EQ(sedimark({"-op", out, source}).status, 0);
    sql("UPDATE DT_Suppression SET SP_State = 1 WHERE SP_FileReg = 1 AND SP_Line = 5 AND SP_Column = 1;"
        "DELETE FROM DT_Suppression WHERE SP_FileReg = 2;"
        "INSERT INTO DT_Suppression VALUES(2, 1, 3, 0, '99x', 1);"
        "INSERT INTO DT_Suppression VALUES(2, 1, 12, 3, 101, 2);");
    writeErr(errOf(source), {{source, 12, 3, 101},
                             {header, 8, 8, 8},
                             {header, 5, 1, 7},
                             {header, 5, 9, 7},
                             {header, 17, 2, 2500},
                             {source, 3, 0, 99}});

    const RunResult again = sedimark({"-op", out, source});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(sql("SELECT SP_FileReg, SP_State, SP_Line, SP_Column, quote(SP_Message), SP_Tag FROM DT_Suppression "
                  "ORDER BY rowid;"),
              "1|0|17|2|2500|1\n"  // the first run's rows, in its order
              "1|1|5|1|7|1\n"
              "1|0|5|9|7|1\n"
              "2|1|3|0|'99x'|1\n"
              "2|1|12|3|101|2\n"
              "1|0|8|8|8|1\n"  // this run's
              "2|0|12|3|101|1\n"
              "2|0|3|0|99|1\n");
}

// A baseline with a trigger on its rows: every row of the analysis is
// offered to the table, also those whose keys are stored (the insert then
// ignores them, but the trigger has seen them).
TEST_F(FirstRun, ATriggerOnTheRowsSeesEveryRowOfTheAnalysis)
{
    ASSERT_EQ(sedimark({"-op", out, source}).status, 0);
    sql("CREATE TABLE seen (line INTEGER);"
        "CREATE TRIGGER offered BEFORE INSERT ON DT_Suppression BEGIN INSERT INTO seen VALUES(NEW.SP_Line); END;");
    const std::string rows = sql("SELECT * FROM DT_Suppression ORDER BY rowid;");
    const RunResult again = sedimark({"-op", out, source});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(sql("SELECT * FROM DT_Suppression ORDER BY rowid;"), rows);
    EXPECT_EQ(sql("SELECT group_concat(line, ',') FROM (SELECT line FROM seen ORDER BY line);"), "3,5,5,12,17\n");
}

// A header reported by several source files: every row any of them reports
// is stored once, whatever rows the others repeat.
TEST_F(FirstRun, AHeaderSharedBySourcesGetsTheUnionOfTheirRows)
{
    const std::string h = src + "/shared.h";
    writeFile(h, lines(20));
    std::vector<std::string> sources;
    const std::vector<std::vector<Diag>> headerRows = {
        {{h, 5, 1, 10}, {h, 6, 2, 20}},
        {{h, 5, 1, 10}, {h, 6, 2, 20}},
        {{h, 5, 1, 10}, {h, 6, 2, 20}, {h, 9, 1, 30}},
        {{h, 5, 1, 10}, {h, 6, 2, 20}},
        {{h, 6, 2, 20}, {h, 7, 1, 10}},
        {{h, 6, 2, 20}, {h, 7, 1, 10}},
    };
    for (std::size_t i = 0; i < headerRows.size(); ++i) {
        const std::string s = src + "/s" + std::to_string(i) + ".c";
        writeFile(s, "s\n");
        std::vector<Diag> diags = headerRows[i];
        diags.push_back({s, 1, 1, 1});
        writeErr(errOf(s), diags);
        sources.push_back(s);
    }
    std::vector<std::string> args = {"-op", out};
    args.insert(args.end(), sources.begin(), sources.end());
    ASSERT_EQ(sedimark(args).status, 0);
    EXPECT_EQ(sql("SELECT SP_Line, SP_Column, SP_Message FROM DT_Suppression JOIN RF_FileReg ON SP_FileReg = "
                  "FR_Primary WHERE FR_Name = '" + h + "' ORDER BY SP_Line;"),
              "5|1|10\n6|2|20\n7|1|10\n9|1|30\n");
    EXPECT_EQ(sql("SELECT count(*) FROM DT_Suppression;"), "10\n");
}

// One message number reported in a source file and in its header: each
// finding is stored under its own file, whichever of the two names comes
// first.
TEST_F(FirstRun, OneMessageNumberInASourceAndItsHeaderIsStoredUnderEach)
{
    for (const char* headerName : {"h.h", "0.h"}) {
        SCOPED_TRACE(headerName);
        const std::string a = src + "/a.c", h = src + "/" + headerName;
        writeFile(a, lines(10, "a"));
        writeFile(h, lines(10, "h"));
        writeErr(errOf(a), {{a, 7, 0, 100}, {h, 3, 0, 100}, {a, 9, 0, 100}});
        QFile::remove(QString::fromStdString(database));
        ASSERT_EQ(sedimark({"-op", out, a}).status, 0);
        EXPECT_EQ(sql("SELECT FR_Name, SP_Line, SP_Column, SP_Message FROM DT_Suppression JOIN RF_FileReg ON "
                      "SP_FileReg = FR_Primary ORDER BY FR_Name, SP_Line;"),
                  (h < a ? h + "|3|0|100\n" + a + "|7|0|100\n" + a + "|9|0|100\n"
                         : a + "|7|0|100\n" + a + "|9|0|100\n" + h + "|3|0|100\n"));
    }
}

// The log of a first run with a standard-output log and one source file
// whose diagnostics lie in that file only; the diagnostics file in the
// default output directory, the working directory.
using FirstRunLog = Sedimark;

TEST_F(FirstRunLog, TextsInTheirOrderWithTheProgressBar)
{
    const std::string source = src + "/a.c";
    writeFile(source, "int a;\nint b;\n");
    writeErr(work + "/a.c.err", {{source, 2, 5, 42}});

    const RunResult run = sedimark({"-po", "baseline::log=-", source});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::vector<std::string> expected = {
        "Initialising Log",
        "",
        "no sup file provided - defaulting to baseline.sup",
        "using sup file :  baseline.sup",
        "Warning: rootpath is not set",
        "implicit diff option used",
        "diff command :  diffwrapper %BF %BR \"" + work + "/\"",
        "Will not be updating err files with suppressions",
        "Warning : Ident not specified - defaulting to hash of file",
        "DBFILE :  baseline.sup",
        "Loading driver",
        "Checking for database existance",
        "creating database",
        "creating file table",
        "creating file table index",
        "creating suppression table",
        "creating tag table index",
        "creating suppression table index",
        "Database creationg complete",
        "",
        "Opening database :  baseline.sup",
        "retrieving file table",
        "Reading in errfile",
        "SOURCE :  " + source,
        "OUTPUT :  " + work,
        "Parsing diagnostics",
        "Parsing complete",
        "populating db",
        "Hash :  " + md5sum(source) + " " + source,
        "adding file to filetable :  " + source,
        "Closing database :  baseline.sup",
        "",
    };
    EXPECT_EQ(logTexts(run.out), expected);

    // The bar at 0 % after the first empty line, at 100 % (with its line
    // end) after the import.
    const std::string zero = "=>" + std::string(70, ' ') + " 0.00%\r";
    const std::string full = std::string(70, '=') + ">" + " " + " 100.00%\r\n";
    const std::size_t zeroAt = run.out.find(zero);
    const std::size_t fullAt = run.out.find(full);
    ASSERT_NE(zeroAt, std::string::npos) << run.out;
    ASSERT_NE(fullAt, std::string::npos) << run.out;
    EXPECT_LT(run.out.find("Initialising Log"), zeroAt);
    EXPECT_GT(run.out.find("no sup file provided"), zeroAt);
    EXPECT_LT(run.out.find("adding file to filetable"), fullAt);
    EXPECT_GT(run.out.find("Closing database"), fullAt);
    EXPECT_EQ(readFile(database).substr(0, 16), std::string("SQLite format 3\0", 16));
}

}  // namespace
}  // namespace e2e

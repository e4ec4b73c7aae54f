// Which files lie below the source path (-sop): the path equals the tree or
// continues it with '/', and the comparison ignores the letter case of ASCII
// letters only, as every path comparison of a run does. A file below the
// tree is stored as "$ROOTPATH" and the rest of its path, and identified
// again in every run; any other file keeps its full path and the identifier
// it was registered with.

#include "e2e_change.h"

namespace e2e {
namespace {

struct TreeCase {
    const char* name;
    const char* tree;       // -sop, below the test's root
    const char* directory;  // the file's directory, below the root
    const char* stored;     // the stored name when the file is below the tree, else null
};

void PrintTo(const TreeCase& c, std::ostream* os)
{
    *os << c.name;
}

class SourceTree : public Change, public ::testing::WithParamInterface<TreeCase> {};

TEST_P(SourceTree, StoredNameAndIdentification)
{
    const TreeCase& c = GetParam();
    const bool below = c.stored != nullptr;
    const std::string directory = root + "/" + c.directory;
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(directory)));
    const std::string file = directory + "/a.c";
    const std::string calls = root + "/ident.calls";
    const std::string ident = root + "/ident.sh";
    // Logs the path it identifies; the identifier is the file's first line.
    writeScript(ident, "echo \"$1\" >> '" + calls + "'\nhead -n 1 \"$1\"\n");
    const std::vector<std::string> args = {"-op", out, "-sop", root + "/" + c.tree, "-ident", ident + " %BF", file};
    writeFile(file, "v1\n" + lines(3));
    writeErr(errOf(file), {{file, 2, 1, 100}});
    ASSERT_EQ(sedimark(args).status, 0);
    EXPECT_EQ(sql("SELECT FR_Name, FR_Ident FROM RF_FileReg;"),
              (below ? std::string(c.stored) : file) + "|v1\n");

    // Edited: a file below the tree is identified again; any other keeps
    // the identifier it was registered with.
    QFile::remove(QString::fromStdString(calls));
    writeFile(file, "v2\n" + lines(3));
    ASSERT_EQ(sedimark(args).status, 0);
    EXPECT_EQ(sql("SELECT FR_Ident FROM RF_FileReg;"), below ? "v2\n" : "v1\n");
    EXPECT_EQ(readFile(calls), below ? file + "\n" : "");
}

INSTANTIATE_TEST_SUITE_P(
    Paths, SourceTree,
    ::testing::Values(TreeCase{"Below", "src", "src/lib", "$ROOTPATH/lib/a.c"},
                      TreeCase{"AsciiLetterCaseIgnored", "SRC", "src", "$ROOTPATH/a.c"},
                      TreeCase{"TreeWithTrailingSlash", "src/", "src", "$ROOTPATH/a.c"},
                      // A sibling whose name begins with the tree's name.
                      TreeCase{"SiblingDirectory", "src", "src2", nullptr},
                      TreeCase{"SiblingWithSuffix", "src", "src.old/lib", nullptr},
                      // Non-ASCII letters count by their bytes: Ä is not ä.
                      TreeCase{"SameNonAsciiName", "\xc3\x84", "\xc3\x84", "$ROOTPATH/a.c"},
                      TreeCase{"OtherCaseOfNonAsciiLetter", "\xc3\x84", "\xc3\xa4", nullptr}),
    [](const ::testing::TestParamInfo<TreeCase>& info) { return std::string(info.param.name); });

// /W/Ä/a.c and /W/ä/a.c with -sop /W/Ä are two files: each keeps its rows,
// and neither is taken for a change of the other.
TEST_F(Change, TwoDirectoriesThatDifferInANonAsciiLetterCaseAreTwoFiles)
{
    const std::string upper = root + "/\xc3\x84", lower = root + "/\xc3\xa4";
    for (const std::string& dir : {upper, lower}) ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dir)));
    const std::string a = upper + "/a.c", b = lower + "/a.c";
    const std::string mainFile = src + "/m.c";
    writeFile(a, lines(3, "upper"));
    writeFile(b, lines(3, "lower"));
    writeFile(mainFile, "m\n");
    writeErr(errOf(mainFile), {{a, 1, 1, 100}, {b, 2, 1, 200}});
    const std::vector<std::string> args = {"-op", out, "-sop", upper, "-po", "baseline::log=-", mainFile};

    for (int runs = 0; runs < 2; ++runs) {
        const RunResult run = sedimark(args);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(sql("SELECT FR_Name, FR_Ident, SP_Line, SP_Message FROM RF_FileReg JOIN DT_Suppression ON "
                      "SP_FileReg = FR_Primary ORDER BY SP_Line;"),
                  "$ROOTPATH/a.c|" + md5sum(a) + "|1|100\n" + b + "|" + md5sum(b) + "|2|200\n");
        EXPECT_EQ(countLogText(run.out, "WARNING: Removing replacing existing file with new and removing applicable "
                                        "suppression records"),
                  0)
            << run.out;
    }
}

// A stored name that differs from the name a file gets now only in the case
// of ASCII letters (stored by a run that met it so) is that file: its rows
// join the stored ones under the stored name, no second file is registered,
// a file below the source path is identified by the path the analysis gives
// and one outside it keeps its stored identifier. Other letters count as
// written.
TEST_F(Change, AStoredNameMetInOtherAsciiLetterCaseIsTheStoredFile)
{
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(src + "/Lib")));
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(root + "/Inc")));
    const std::string file = src + "/Lib/A.c";
    const std::string outside = root + "/Inc/X.h";
    const std::string mainFile = src + "/m.c";
    writeFile(file, lines(3, "a"));
    writeFile(outside, lines(3, "x"));
    writeFile(mainFile, "m\n");
    const std::vector<std::string> args = {"-op", out, "-sop", src, "-po", "baseline::log=-", mainFile};
    writeErr(errOf(mainFile), {{file, 1, 1, 100}, {outside, 1, 1, 300}});
    ASSERT_EQ(sedimark(args).status, 0);
    const std::string storedOutside = root + "/INC/x.H";
    sql("UPDATE RF_FileReg SET FR_Name = '$ROOTPATH/LIB/a.C' WHERE FR_Name = '$ROOTPATH/Lib/A.c';"
        "UPDATE RF_FileReg SET FR_Name = '" + storedOutside + "' WHERE FR_Name = '" + outside + "';");
    const std::string files = sql("SELECT FR_Primary, FR_Name, FR_Ident FROM RF_FileReg ORDER BY FR_Primary;");

    writeErr(errOf(mainFile), {{file, 2, 1, 100}, {outside, 2, 1, 300}});
    const RunResult run = sedimark(args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(sql("SELECT FR_Primary, FR_Name, FR_Ident FROM RF_FileReg ORDER BY FR_Primary;"), files);
    EXPECT_EQ(sql("SELECT FR_Name, SP_Line, SP_Message FROM RF_FileReg JOIN DT_Suppression ON SP_FileReg = FR_Primary "
                  "ORDER BY FR_Name, SP_Line;"),
              "$ROOTPATH/LIB/a.C|1|100\n$ROOTPATH/LIB/a.C|2|100\n" + storedOutside + "|1|300\n" + storedOutside +
                  "|2|300\n");
    EXPECT_TRUE(logTextsStartingWith(run.out, "adding file to filetable :").empty()) << run.out;
    EXPECT_EQ(countLogText(run.out, "Hash :  " + md5sum(file) + " " + file), 1) << run.out;
    EXPECT_EQ(countLogText(run.out, "Hash :  " + md5sum(outside) + " " + outside), 0) << run.out;
    EXPECT_TRUE(logTextsStartingWith(run.out, "WARNING: Idents are different").empty()) << run.out;

    // Other letters count as written: Lib/\xc3\x84.c and Lib/\xc3\xa4.c are two files.
    const std::string upperUmlaut = src + "/Lib/\xc3\x84.c", lowerUmlaut = src + "/Lib/\xc3\xa4.c";
    writeFile(upperUmlaut, lines(3, "u"));
    writeFile(lowerUmlaut, lines(3, "l"));
    writeErr(errOf(mainFile), {{upperUmlaut, 1, 1, 100}});
    ASSERT_EQ(sedimark(args).status, 0);
    writeErr(errOf(mainFile), {{lowerUmlaut, 1, 1, 100}});
    ASSERT_EQ(sedimark(args).status, 0);
    EXPECT_EQ(sql("SELECT count(*) FROM RF_FileReg WHERE FR_Name LIKE '$ROOTPATH/Lib/%';"), "3\n");
}

// Every ASCII letter: a stored name that has it in upper case is the file
// the analysis names with it in lower case.
TEST_F(Change, EveryAsciiLetterOfAStoredNameMatchesInEitherCase)
{
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(src + "/Lib")));
    const std::string mainFile = src + "/m.c";
    writeFile(mainFile, "m\n");
    std::vector<std::string> files;
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        files.push_back(src + "/Lib/" + letter + ".c");
        writeFile(files.back(), lines(3, files.back()));
    }
    const std::vector<std::string> args = {"-op", out, "-sop", src, "-po", "baseline::log=-", mainFile};
    const auto analysis = [&](std::uint32_t line) {
        std::vector<Diag> diags;
        for (const std::string& file : files) diags.push_back({file, line, 1, 100});
        writeErr(errOf(mainFile), diags);
    };
    analysis(1);
    ASSERT_EQ(sedimark(args).status, 0);
    sql("UPDATE RF_FileReg SET FR_Name = '$ROOTPATH/Lib/' || upper(substr(FR_Name, 15)) "
        "WHERE FR_Name LIKE '$ROOTPATH/Lib/%';");
    const std::string stored = sql("SELECT FR_Primary, FR_Name, FR_Ident FROM RF_FileReg ORDER BY FR_Primary;");
    ASSERT_NE(stored.find("$ROOTPATH/Lib/Z.C|"), std::string::npos) << stored;

    analysis(2);
    const RunResult run = sedimark(args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(sql("SELECT FR_Primary, FR_Name, FR_Ident FROM RF_FileReg ORDER BY FR_Primary;"), stored);
    EXPECT_TRUE(logTextsStartingWith(run.out, "adding file to filetable :").empty()) << run.out;
    EXPECT_TRUE(logTextsStartingWith(run.out, "WARNING: Idents are different").empty()) << run.out;
    // Each stored file holds its row of either run.
    EXPECT_EQ(sql("SELECT FR_Name FROM RF_FileReg JOIN DT_Suppression ON SP_FileReg = FR_Primary "
                  "GROUP BY FR_Primary HAVING count(*) <> 2;"),
              "");
    EXPECT_EQ(sql("SELECT count(*) FROM DT_Suppression;"), "52\n");
}

// A baseline that holds two names of one file (differing in ASCII letter
// case only, stored by an earlier version): the first stored stands for the
// file. Unchanged against it, the file keeps its identifier and its triaged
// row, and the analysis's rows join its rows; the later name's row and rows
// stay as they were.
TEST_F(Change, OfTwoStoredNamesOfOneFileTheFirstStandsForIt)
{
    const std::string a = src + "/a.c";
    writeFile(a, lines(5));
    writeErr(errOf(a), {{a, 2, 1, 100}});
    ASSERT_EQ(baseline({a}).status, 0);
    keep("a.c");
    activate("a.c", 2);
    sql("INSERT INTO RF_FileReg (FR_Name, FR_Ident, FR_CMAF) VALUES ('$ROOTPATH/A.C', 'stale', 0);"
        "INSERT INTO DT_Suppression VALUES (2, 0, 4, 1, 400, 1);");
    const std::string files = sql("SELECT FR_Primary, FR_Name, FR_Ident FROM RF_FileReg ORDER BY FR_Primary;");
    ASSERT_EQ(files, "1|$ROOTPATH/a.c|" + md5sum(a) + "\n2|$ROOTPATH/A.C|stale\n");

    writeErr(errOf(a), {{a, 2, 1, 100}, {a, 3, 1, 100}});
    const RunResult run = baseline({a});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(logTextsStartingWith(run.out, "WARNING: Idents are different").empty()) << run.out;
    EXPECT_EQ(sql("SELECT FR_Primary, FR_Name, FR_Ident FROM RF_FileReg ORDER BY FR_Primary;"), files);
    EXPECT_EQ(sql("SELECT SP_FileReg, SP_State, SP_Line, SP_Column, SP_Message FROM DT_Suppression "
                  "ORDER BY SP_FileReg, SP_Line;"),
              "1|1|2|1|100\n1|0|3|1|100\n2|0|4|1|400\n");
}

}  // namespace
}  // namespace e2e

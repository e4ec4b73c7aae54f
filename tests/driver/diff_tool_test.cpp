/*
 * Tests how diffPlaceholders derives the path forms of a file and how substitutePlaceholders fills
 * a command, then drives DiffTool::getFilePatch against small shell scripts written by ToolDir. A
 * recorder script stores its arguments and run count in files and replays a chosen output and exit
 * status, so each test sets the tool's answer and then checks three things: the patch's line
 * mapping, the log lines in LogCapture, and the change commands that PatchHandler keeps for the
 * name. DiffTool caches its result per name, so tests that need a fresh run build a new DiffTool
 * on the fixture's shared log, identifiers and handler.
 */
#include "driver/patch/DiffPlaceholders.h"
#include "driver/patch/DiffTool.h"
#include "driver/log/DriverLog.h"
#include "driver/identify/FileIdentifiers.h"
#include "driver/patch/PatchHandler.h"

#include "FakeTools.h"
#include "tests/own_processes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <iostream>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// What getFilePatch gives for `name`: the patch, or null when it fails
// (which leaves the patch null).
U_RefPtr<FilePatch> patchOf(DiffTool& diff, const std::string& name)
{
    // Starting from a non-null patch shows that a failing call clears it instead of leaving the
    // old value behind.
    U_RefPtr<FilePatch> patch(new FilePatch("stale"));
    const bool made = diff.getFilePatch(name, patch);
    // The returned flag and the patch's presence must always agree.
    EXPECT_EQ(made, bool(patch));
    return patch;
}

// Copies the values into std::string so that a mismatch prints readably in gtest.
std::vector<std::string> valuesOf(const DiffPlaceholders& placeholders)
{
    std::vector<std::string> values;
    for (const QString& value : placeholders.values)
        values.push_back(value.toStdString());
    return values;
}

TEST(DiffPlaceholdersTest, PathFormsInsideAndOutsideTheSourcePath)
{
    struct Case {
        QString root;
        QString path;
        // %BF %Bf %BD %BR %Br %BB %Bb (%BT stays empty), then the identifier key
        Lines values;
    };
    // In the first case, the root matches ignoring case, so %BR becomes "%ROOTPATH%/lib/a.c", %BB
    // becomes "lib/a.c" and the key becomes "$ROOTPATH/lib/a.c". Outside the tree, the root and
    // relative forms repeat the absolute ones.
    const std::vector<Case> cases = {
        // Inside, letter case ignored; paths keep their '/'.
        {"/T/Src", "/t/src/lib/a.c",
         {"/t/src/lib/a.c", "a.c", "/t/src/lib", "%ROOTPATH%/lib/a.c", "%ROOTPATH%/lib", "lib/a.c", "lib", "",
          "$ROOTPATH/lib/a.c"}},
        {"/t/src/", "/t/src/a.c",
         {"/t/src/a.c", "a.c", "/t/src", "%ROOTPATH%a.c", "", "", "", "", "$ROOTPATH" "a.c"}},
        {"/t/src", "/usr/include/x.h",
         {"/usr/include/x.h", "x.h", "/usr/include", "/usr/include/x.h", "/usr/include", "/usr/include/x.h",
          "/usr/include", "", "/usr/include/x.h"}},
        {"", "/t/src/a.c", {"/t/src/a.c", "a.c", "/t/src", "/t/src/a.c", "/t/src", "/t/src/a.c", "/t/src", "", "/t/src/a.c"}},
        // Below the tree means equal to it or continuing it with '/': a
        // sibling that begins with the tree's name is outside.
        {"/t/src", "/t/src2/sib.c",
         {"/t/src2/sib.c", "sib.c", "/t/src2", "/t/src2/sib.c", "/t/src2", "/t/src2/sib.c", "/t/src2", "",
          "/t/src2/sib.c"}},
        {"/t/src", "/t/src", {"/t/src", "src", "/t", "%ROOTPATH%", "", "", "", "", "$ROOTPATH"}},
        // Only ASCII letters are compared ignoring case.
        {QString::fromUtf8("/t/\xc3\x84"), QString::fromUtf8("/t/\xc3\xa4/a.c"),
         {"/t/\xc3\xa4/a.c", "a.c", "/t/\xc3\xa4", "/t/\xc3\xa4/a.c", "/t/\xc3\xa4", "/t/\xc3\xa4/a.c",
          "/t/\xc3\xa4", "", "/t/\xc3\xa4/a.c"}},
        // A source path longer than the path.
        {"/t/src/lib/deeper", "/t/src/lib",
         {"/t/src/lib", "lib", "/t/src", "/t/src/lib", "/t/src", "/t/src/lib", "/t/src", "", "/t/src/lib"}},
        // '|' divides sections too, '\' does not.
        {"", "/t/a|b\\c.c", {"/t/a|b\\c.c", "b\\c.c", "/t/a", "/t/a|b\\c.c", "/t/a", "/t/a|b\\c.c", "/t/a", "", "/t/a|b\\c.c"}},
        {"", "a.c", {"a.c", "a.c", "", "a.c", "", "a.c", "", "", "a.c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.root.toStdString() + " : " + c.path.toStdString());
        const DiffPlaceholders placeholders = diffPlaceholders(c.root, c.path);
        Lines values = valuesOf(placeholders);
        // The identifier key is appended as a ninth value so that one comparison covers it.
        values.push_back(placeholders.identKey.toStdString());
        EXPECT_EQ(values, c.values);
    }
}

TEST(DiffPlaceholdersTest, SubstitutionIsOnePassAndCaseSensitive)
{
    // The path holds "%Bf" and quotes, and the identifier holds "%BF", to show that substituted
    // text is never scanned again.
    DiffPlaceholders placeholders = diffPlaceholders("", "/t/%Bf \"x\"/a.c");
    placeholders.values[DiffPlaceholders::identifier] = "id%BF";
    // Here "%bf" stays as written because the match is case sensitive. "%Bf%BT" gives "a.c" then
    // "id%BF" unexpanded, and in "%%BFF" the first '%' is literal.
    EXPECT_EQ(substitutePlaceholders("diff %BF %bf %Bf%BT %%BFF", placeholders, false),
              "diff /t/%Bf \"x\"/a.c %bf a.cid%BF %/t/%Bf \"x\"/a.cF");
    // With quoting on, each value is wrapped in double quotes without escaping the quotes inside
    // it, and a bare "%B" is left alone.
    EXPECT_EQ(substitutePlaceholders("t %BF %BD x%BTy %B", placeholders, true),
              "t \"/t/%Bf \"x\"/a.c\" \"/t/%Bf \"x\"\" x\"id%BF\"y %B");
}

class DiffToolTest : public ::testing::Test {
protected:
    // The script's state lives in files beside it, so the tests read and set it between runs.
    DiffToolTest()
    {
        // Writes its arguments, one per line, counts its runs, then prints
        // the file "output" and exits with the code in the file "status".
        recorder = tools.script("recorder",
                                "d=$(dirname \"$0\")\n"
                                "printf '%s\\n' \"$@\" > \"$d/args\"\n"
                                "echo run >> \"$d/runs\"\n"
                                "cat \"$d/output\" 2>/dev/null\n"
                                "exit $(cat \"$d/status\" 2>/dev/null || echo 0)\n");
    }

    // A missing "output" file gives empty output and a missing "status" file gives exit 0, so a
    // test that never calls this sees an empty, successful tool.
    void setTool(const std::string& output, int status)
    {
        tools.write("output", output);
        tools.write("status", std::to_string(status));
    }

    int runs() const
    {
        // The script appends one line per run, so the count of newlines is the number of runs.
        const std::string text = tools.read("runs");
        return int(std::count(text.begin(), text.end(), '\n'));
    }

    // The log lines after the eight placeholder lines and the "diff" line.
    Lines afterCommand()
    {
        // If no "diff " line was logged, the check fails and an empty list is returned.
        Lines lines = capture.texts();
        const auto diff = std::find_if(lines.begin(), lines.end(),
                                       [](const std::string& l) { return l.rfind("diff ", 0) == 0; });
        EXPECT_NE(diff, lines.end());
        return Lines(diff == lines.end() ? diff : diff + 1, lines.end());
    }

    // Maps each old line from 1 to `lines` through the patch; -1 marks a line with no place in the
    // new file.
    static std::vector<int> mapped(const U_RefPtr<FilePatch>& patch, int lines)
    {
        std::vector<int> result;
        for (int line = 1; line <= lines; ++line)
            result.push_back(patch->mapLine(line));
        return result;
    }

    ToolDir tools;
    LogCapture capture;
    // Declared before diff, which holds it by reference, so member order guarantees it is built
    // first.
    FileIdentifiers identifiers{capture.log, kShortWait};
    PatchHandler handler;
    // Shares the captured log with identifiers and stores its change commands in handler.
    DiffTool diff{capture.log, identifiers, handler, kShortWait};
    QString recorder;
};

TEST_F(DiffToolTest, LogLinesOfASuccessfulStep)
{
    identifiers.seed("$ROOTPATH/lib/a.c", "abc");
    // The root is given with backslashes, and the ROOTCHECK line shows it as "/t/src".
    diff.setCommand("\\t\\src", recorder + " %BF %BT");
    // Exit status 1 with change commands in the output still gives a patch.
    setTool("2d1\n< x\n---\n5a5\n> y\n   \n", 1);
    const U_RefPtr<FilePatch> patch = patchOf(diff, "/t/src/lib/a.c");
    ASSERT_TRUE(patch);
    EXPECT_EQ(mapped(patch, 7), (std::vector<int>{1, -1, 2, 3, 4, 6, 7}));
    const std::string tool = recorder.toStdString();
    EXPECT_EQ(capture.texts(),
              (Lines{"ROOTCHECK /t/src : /t/src/lib/a.c", "INFO : Looking for ident for  $ROOTPATH/lib/a.c",
                     "INFO : Ident found  abc", "%BF /t/src/lib/a.c", "%Bf a.c", "%BD /t/src/lib",
                     "%BR %ROOTPATH%/lib/a.c", "%Br %ROOTPATH%/lib", "%BB lib/a.c", "%Bb lib", "%BT abc",
                     "diff " + tool + " \"/t/src/lib/a.c\" \"abc\"", "stdout :  ", " 2d1", " < x", " ---", " 5a5",
                     " > y", " ", "stderr :  "}));
    // Each placeholder arrives as one argument, with the quotes added for the command removed by
    // the shell.
    EXPECT_EQ(tools.read("args"), "/t/src/lib/a.c\nabc\n");
    ASSERT_TRUE(handler.hasFile("/t/src/lib/a.c"));
    // Only the change-command lines are kept; the "< x", "---" and "> y" lines are dropped.
    EXPECT_EQ(Lines(handler.patchesBegin("/t/src/lib/a.c"), handler.patchesEnd("/t/src/lib/a.c")),
              (Lines{"2d1", "5a5"}));
}

// The lines of the command are in the log file before the tool runs, so
// that a tool that hangs is seen in the log; the tool's output follows it.
TEST_F(DiffToolTest, TheCommandIsLoggedBeforeTheToolRuns)
{
    // A log on a real file is needed because the copier snapshots that file while it runs.
    const QString logFile = tools.filePath("run.log");
    DriverLog fileLog(std::cout);
    fileLog.open(logFile);
    FileIdentifiers fileIdentifiers{fileLog, kShortWait};
    PatchHandler fileHandler;
    DiffTool logged{fileLog, fileIdentifiers, fileHandler, kShortWait};
    // The copier copies the log as it stands at the moment the tool runs, then prints one change
    // command.
    const QString copier = tools.script("copier", "d=$(dirname \"$0\")\ncp \"$d/run.log\" \"$d/seen.log\"\necho 1d0\n");
    logged.setCommand("/t/src", copier + " %BF");
    U_RefPtr<FilePatch> patch;
    ASSERT_TRUE(logged.getFilePatch("/t/src/a.c", patch));
    fileLog.closeLog();
    const std::string seen = tools.read("seen.log");
    const std::string all = tools.read("run.log");
    EXPECT_NE(seen.find("\t : ROOTCHECK /t/src : /t/src/a.c\n"), std::string::npos) << seen;
    EXPECT_NE(seen.find("\t : diff " + copier.toStdString() + " \"/t/src/a.c\"\n"), std::string::npos) << seen;
    // No output lines were written yet when the tool ran.
    EXPECT_EQ(seen.find("stdout"), std::string::npos) << seen;
    // The snapshot is a prefix of the final log, and the tool's " 1d0" line comes after it.
    EXPECT_EQ(all.compare(0, seen.size(), seen), 0);
    EXPECT_NE(all.find("\t :  1d0\n", seen.size()), std::string::npos) << all;
}

TEST_F(DiffToolTest, IdentifierNotFound)
{
    // Nothing is seeded and there is no root, so the lookup misses and %BT becomes empty.
    diff.setCommand("", recorder + " %BT");
    ASSERT_TRUE(patchOf(diff, "/u/a.c"));
    const Lines lines = capture.texts();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(Lines(lines.begin(), lines.begin() + 4),
              (Lines{"ROOTCHECK  : /u/a.c", "INFO : Looking for ident for  /u/a.c", "Warning : Ident not found ",
                     "%BF /u/a.c"}));
    // The empty identifier is still passed as one empty argument.
    EXPECT_EQ(tools.read("args"), "\n");
}

TEST_F(DiffToolTest, OutcomesOfTheTool)
{
    struct Case {
        std::string script; // a tool of its own, or empty for the recorder
        std::string output;
        int status;
        bool patch;
        Lines log;        // the lines after the "diff" line
        Lines handled;    // the lines the handler keeps; "<none>" when it has no entry
        std::string outcome;  // how a tool that gave no patch ended
    };
    // The cases cover three groups: empty or commandless output, exit statuses, and ends by signal
    // or timeout. Output that contains a change command gives a patch whatever the exit status.
    // Empty output with exit 0 is logged as no differences, and the handler keeps one empty line
    // for it.
    const std::vector<Case> cases = {
        {"", "", 0, true, {"stdout :  ", "stdout :  **** NO DIFFERENCES FOUND ****", "stderr :  "}, {""}, ""},
        // Output that holds not one change command is a failed diff.
        {"", "no commands here\n--- \n< 3\n", 3, false,
         {"stdout :  ", " no commands here", " ---", " < 3", "stderr :  ",
          "ERROR : diffwrapper output held no change command"},
         {"<none>"},
         "exit status 3, no change command in its output"},
        {"", "@@ -1,3 +1,4 @@\n line 1\n+new\n 5 apples\n", 1, false,
         {"stdout :  ", " @@ -1,3 +1,4 @@", " line 1", " +new", " 5 apples", "stderr :  ",
          "ERROR : diffwrapper output held no change command"},
         {"<none>"},
         "exit status 1, no change command in its output"},
        {"", "\n", 0, false, {"stdout :  ", " ", "stderr :  ", "ERROR : diffwrapper output held no change command"},
         {"<none>"},
         "exit status 0, no change command in its output"},
        {"", "a header\n12 , 13d 11\n", 0, true, {"stdout :  ", " a header", " 12 , 13d 11", "stderr :  "},
         {"12 , 13d 11"}, ""},
        // Exit codes count only when nothing is printed.
        {"", "1c1\n", 2, true, {"stdout :  ", " 1c1", "stderr :  "}, {"1c1"}, ""},
        {"echo oops >&2; exit 2\n", "", 0, false, {"exitcode :  2", "stdout :  ", "stderr :  oops\n"}, {"<none>"},
         "exit status 2"},
        {"kill -9 $$\n", "", 0, false, {"exitcode :  9", "stdout :  ", "stderr :  "}, {"<none>"},
         "ended by signal 9"},
        {"echo 1d0; kill -9 $$\n", "", 0, false, {"ERROR : diffwrapper ended by a signal"}, {"<none>"},
         "ended by signal 9"},
        // Still running after the waits: killed, its partial output unused.
        {"echo 1d0; exec sleep " + own_processes::sleepWord(60) + "\n", "", 0, false, {"ERROR : diffwrapper failed to finish"}, {"<none>"},
         "still running after its waits"},
        {"exec sleep " + own_processes::sleepWord(60) + "\n", "", 0, false, {"ERROR : diffwrapper failed to finish"}, {"<none>"},
         "still running after its waits"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script + c.output);
        capture.clear();
        setTool(c.output, c.status);
        const QString tool = c.script.empty() ? recorder : tools.script("tool", c.script);
        // Seeding each case means every run finds identifier "1" for the name.
        identifiers.seed("/u/a.c", "1");
        // A fresh DiffTool per case, because a name already asked for returns its cached result
        // without running the tool.
        DiffTool tested(capture.log, identifiers, handler, kShortWait);
        tested.setCommand("", tool + " %BF");
        const QString name = "/u/a.c", stored = "1", current = "2";
        U_RefPtr<FilePatch> patch;
        DiffTool::NoPatch why;
        EXPECT_EQ(tested.getFilePatch("/u/a.c", DiffTool::StoredFile{name, stored, current}, patch, why), c.patch);
        EXPECT_EQ(bool(patch), c.patch);
        EXPECT_FALSE(why.notStarted);
        EXPECT_EQ(why.outcome, c.outcome);
        // The failing program is named only when no patch was made.
        EXPECT_EQ(why.program, c.patch ? "" : tool.toStdString());
        if (patch) {
            EXPECT_EQ(patch->mapLine(9), 9);
        }
        EXPECT_EQ(afterCommand(), c.log);
        const Lines handled = handler.hasFile("/u/a.c")
                                  ? Lines(handler.patchesBegin("/u/a.c"), handler.patchesEnd("/u/a.c"))
                                  : Lines{"<none>"};
        EXPECT_EQ(handled, c.handled);
        // The handler is shared across cases, so its entry is cleared before the next case checks
        // it.
        handler.clear();
    }
}

TEST_F(DiffToolTest, ToolThatCannotStartOrEmptyCommand)
{
    // A tool that cannot be started says which and why, also when the
    // failure is asked for again (cached).
    const QString name = "/u/a.c", stored = "1", current = "2";
    const QString notExecutable = tools.write("plain", "1d0\n");
    struct Case {
        QString command;
        std::string program;
        std::string reason;
    };
    for (const Case& c : {Case{tools.filePath("missing") + " %BF", tools.filePath("missing").toStdString(),
                               "No such file or directory"},
                          Case{"   ", "", "No such file or directory"},
                          Case{notExecutable + " %BF", notExecutable.toStdString(), "Permission denied"}}) {
        SCOPED_TRACE(c.command.toStdString());
        capture.clear();
        DiffTool tested(capture.log, identifiers, handler, kShortWait);
        tested.setCommand("", c.command);
        // The second ask is answered from the cache with the same reason and adds no log line, so
        // only one failure line follows the "diff" line.
        for (int ask = 0; ask < 2; ++ask) {
            U_RefPtr<FilePatch> patch;
            DiffTool::NoPatch why;
            EXPECT_FALSE(tested.getFilePatch("/u/a.c", DiffTool::StoredFile{name, stored, current}, patch, why));
            EXPECT_FALSE(patch);
            EXPECT_TRUE(why.notStarted);
            EXPECT_EQ(why.program, c.program);
            EXPECT_EQ(why.reason, c.reason);
            EXPECT_EQ(why.outcome, "");
        }
        EXPECT_EQ(afterCommand(), Lines{"ERROR : diffwrapper failed to start"});
        EXPECT_FALSE(handler.hasFile("/u/a.c"));
    }
    // An empty command runs nothing and gives no patch, saying so.
    capture.clear();
    // With an empty command, the only log line after the placeholders is a bare "diff ".
    DiffTool tested(capture.log, identifiers, handler, kShortWait);
    tested.setCommand("", "");
    U_RefPtr<FilePatch> patch;
    DiffTool::NoPatch why;
    EXPECT_FALSE(tested.getFilePatch("/u/a.c", DiffTool::StoredFile{name, stored, current}, patch, why));
    EXPECT_FALSE(why.notStarted);
    EXPECT_EQ(why.program, "");
    EXPECT_EQ(why.outcome, "empty command");
    EXPECT_EQ(capture.texts().back(), "diff ");
    EXPECT_FALSE(handler.hasFile("/u/a.c"));
}

TEST_F(DiffToolTest, AStoredFileGivesItsIdentifierWhereItsKeyIsItsNameOrItsPath)
{
    struct Case {
        std::string root;
        std::string path;
        QString storedName;
        // The "%BT" line and the log line about the identifier.
        Lines log;
    };
    const std::vector<Case> cases = {
        // Inside the source path the key is the stored name: the stored identifier.
        {"/t/src", "/t/src/a.c", "$ROOTPATH/a.c", {"INFO : Ident found  old", "%BT old"}},
        // Outside it the key is the path itself: the identifier just worked out.
        {"/t/src", "/u/b.c", "$ROOTPATH/b.c", {"INFO : Ident found  new", "%BT new"}},
        // A stored name that is neither key (letter case counts): not found,
        // "%BT" empty.
        {"/t/src", "/t/src/c.c", "$ROOTPATH/C.c", {"Warning : Ident not found ", "%BT "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        capture.clear();
        // The identifier cache plays no part.
        identifiers.seed(QString::fromStdString("$ROOTPATH/" + c.path), "cached");
        identifiers.seed(QString::fromStdString(c.path), "cached");
        diff.setCommand(QString::fromStdString(c.root), recorder + " %BT");
        setTool("1d0\n", 0);
        const QString stored = QStringLiteral("old");
        const QString current = QStringLiteral("new");
        U_RefPtr<FilePatch> patch;
        // A stored name equal to the key gives the stored identifier. Otherwise a key equal to the
        // path gives the current one, and anything else is logged as not found.
        ASSERT_TRUE(diff.getFilePatch(c.path, DiffTool::StoredFile{c.storedName, stored, current}, patch));
        EXPECT_TRUE(patch);
        Lines seen;
        // Keeps only the identifier lines and the %BT line, dropping the path and output lines.
        for (const std::string& line : capture.texts())
            if (line.rfind("INFO : Ident", 0) == 0 || line.rfind("Warning : Ident", 0) == 0 || line.rfind("%BT", 0) == 0)
                seen.push_back(line);
        EXPECT_EQ(seen, c.log);
    }
}

TEST_F(DiffToolTest, EachNameRunsTheToolOnceFailuresIncluded)
{
    diff.setCommand("", recorder + " %BF");
    setTool("1d0\n", 0);
    const U_RefPtr<FilePatch> first = patchOf(diff, "/u/a.c");
    ASSERT_TRUE(first);
    // The second call returns the same cached patch object and does not run the tool again, so the
    // run count stays 1.
    EXPECT_EQ(patchOf(diff, "/u/a.c"), first);
    EXPECT_EQ(runs(), 1);
    setTool("", 2);
    EXPECT_FALSE(patchOf(diff, "/u/b.c"));
    // The failure for b.c is cached too, so only one more run is counted.
    EXPECT_FALSE(patchOf(diff, "/u/b.c"));
    EXPECT_EQ(runs(), 2);
    // A name that ends in blanks loses them in the patch text: nothing matches it.
    setTool("1d0\n", 0);
    // The tool runs a third time and prints a change command, yet no patch is given for this name.
    EXPECT_FALSE(patchOf(diff, "/u/c.c  "));
    EXPECT_EQ(runs(), 3);
}

TEST_F(DiffToolTest, QuotesAndPlaceholdersInPathsStayLiteral)
{
    const std::string path = "/t/we\"ird %Bf dir/%BT b.c";
    identifiers.seed(QString::fromStdString(path), "id \"1\"");
    // The command mixes its own quotes with placeholders whose values hold quotes, '%' and spaces.
    diff.setCommand("", "\"" + recorder + "\" -u %BF \"%Bf|%Bb\" x%BTy %bf");
    ASSERT_TRUE(patchOf(diff, path));
    // Placeholder text inside values stays literal: "%BT b.c" and "%Bf" pass through unexpanded,
    // and "%bf" is kept as written.
    EXPECT_EQ(tools.read("args"), "-u\n" + path + "\n%BT b.c|/t/we\"ird %Bf dir\nxid \"1\"y\n%bf\n");
    // Index 11 is the command line: it comes after ROOTCHECK, the two identifier lines and the
    // eight placeholder lines.
    EXPECT_EQ(capture.texts()[11], "diff \"" + recorder.toStdString() + "\" -u \"" + path +
                                       "\" \"\"%BT b.c\"|\"/t/we\"ird %Bf dir\"\" x\"id \"1\"\"y %bf");
}

TEST_F(DiffToolTest, GnuDiffAgainstAKeptCopyMapsTheLines)
{
    const Lines oldLines = {"l1", "l2", "l3", "l4", "l5", "l6", "l7", "l8", "l9", "l10"};
    const Lines newLines = {"l1", "l2", "X", "l4", "l5", "Y", "Z", "l6", "l7", "l9", "l10", "W"};
    std::string oldText, newText;
    for (const auto& l : oldLines)
        oldText += l + "\n";
    for (const auto& l : newLines)
        newText += l + "\n";
    QDir(tools.path()).mkpath("kept/src");
    QDir(tools.path()).mkpath("src");
    tools.write("kept/src/a.c", oldText);
    const QString file = tools.write("src/a.c", newText);
    // The kept copy lies at the same place below "kept" as the file below the source path.
    diff.setCommand(tools.path(), "diff " + tools.path() + "/kept/%BB %BF");
    const U_RefPtr<FilePatch> patch = patchOf(diff, file.toStdString());
    ASSERT_TRUE(patch);
    std::vector<int> expected;
    for (const auto& l : oldLines) {
        const auto at = std::find(newLines.begin(), newLines.end(), l);
        // The expected map is each old line's place in the new text, or -1 when it is gone. For
        // example, l6 moves to 8, and l3 and l8 become -1.
        expected.push_back(at == newLines.end() ? -1 : int(at - newLines.begin()) + 1);
    }
    EXPECT_EQ(mapped(patch, int(oldLines.size())), expected);
    // The unchanged copy: no differences.
    tools.write("kept/src/a.c", newText);
    // A new DiffTool is needed, because the first one would answer this name from its cache.
    DiffTool again(capture.log, identifiers, handler, kShortWait);
    again.setCommand(tools.path(), "diff " + tools.path() + "/kept/%BB %BF");
    ASSERT_TRUE(patchOf(again, file.toStdString()));
    // The next-to-last line, just before "stderr :  ", reports no differences for identical files.
    EXPECT_EQ(capture.texts()[capture.texts().size() - 2], "stdout :  **** NO DIFFERENCES FOUND ****");
}

} // namespace

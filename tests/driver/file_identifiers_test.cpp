/*
 * Tests how FileIdentifiers gives a file its identifier. A tag wins over a command, and a command
 * wins over an MD5 digest. The tests also cover how the command text is split into a program and
 * arguments around the %BF placeholder, how its output is trimmed, and that each path's result is
 * cached, failures and seeded entries included. They check what the log and whyUnidentified report
 * for each way a command or a read can fail, and that a command that cannot start, or a shortage
 * of descriptors, raises rather than leaving the file unknown. Every test gets a scratch tool
 * directory, a log capture and a script that echoes its arguments and records each run.
 */
#include "driver/identify/FileIdentifiers.h"

#include "FakeTools.h"
#include "tests/own_processes.h"
#include "core/U_ResourceShortage.h"
#include "../platform/descriptor_limit.h"

#include <gtest/gtest.h>

#include <QDir>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Each test gets a fresh ToolDir and LogCapture, so run counts and log lines never carry over
// between tests.
class FileIdentifiersTest : public ::testing::Test {
protected:
    // The "runs" file lies beside the script in the tool directory. Every script there that
    // appends to it adds to the same count, including the failing script used later in the caching
    // test.
    FileIdentifiersTest()
    {
        // Prints its arguments, each followed by '|', and counts its runs.
        echoArgs = tools.script("echoargs", "echo run >> \"$(dirname \"$0\")/runs\"\nprintf '%s|' \"$@\"\n");
    }

    // An empty tag leaves the command in charge. With a non-empty tag the command would never run.
    FileIdentifiers byCommand(const QString& command)
    {
        FileIdentifiers identifiers(capture.log, kShortWait);
        identifiers.setIdentifierOption(command, QString());
        return identifiers;
    }

    // Each run appends one "run\n", so the number of '\n' characters is the number of runs made by
    // all such scripts so far.
    int runs() const
    {
        const std::string text = tools.read("runs");
        return int(std::count(text.begin(), text.end(), '\n'));
    }

    // What identify gives for `path`: the identifier, or "<none>" when it
    // fails, which leaves the identifier the empty text.
    std::string identified(FileIdentifiers& identifiers, const QString& path)
    {
        // Starting from "stale" shows that a failed identify overwrites the output instead of
        // leaving it untouched.
        QString identifier = "stale";
        if (identifiers.identify(path, identifier))
            return identifier.toStdString();
        // A failure must assign an empty string, not a null QString, so callers can tell it apart
        // from an output that was never set.
        EXPECT_TRUE(identifier.isEmpty() && !identifier.isNull());
        return "<none>";
    }

    ToolDir tools;
    LogCapture capture;
    QString echoArgs;
};

// Checks the order in which the sources are chosen: an option whose value starts with "::" gives
// its tag, a command paired with a tag still gives the tag, a command alone gives its output, and
// no option gives the digest.
TEST_F(FileIdentifiersTest, TagComesBeforeCommandAndCommandBeforeDigest)
{
    const QString file = tools.write("a.c", "int a;\n");
    {
        FileIdentifiers identifiers(capture.log, kShortWait);
        identifiers.setIdentifierOption("::v1.2", "v1.2");
        EXPECT_EQ(identified(identifiers, file), "v1.2");
        // No file is read for a tag: a missing one gets it too.
        EXPECT_EQ(identified(identifiers, tools.filePath("missing.c")), "v1.2");
    }
    {
        FileIdentifiers identifiers(capture.log, kShortWait);
        // A command together with a non-empty tag: the tag is returned, and the runs count below
        // proves the command never ran.
        identifiers.setIdentifierOption(echoArgs, "tag");
        EXPECT_EQ(identified(identifiers, file), "tag");
    }
    EXPECT_EQ(runs(), 0);
    // Taking the identifier from a tag writes no log lines at all.
    EXPECT_EQ(capture.texts(), Lines{});
    {
        FileIdentifiers identifiers = byCommand(echoArgs);
        // With no %BF in the command, the path is appended as the last argument, so echoargs
        // prints "path|".
        EXPECT_EQ(identified(identifiers, file), file.toStdString() + "|");
        EXPECT_EQ(runs(), 1);
    }
    {
        FileIdentifiers identifiers(capture.log, kShortWait);
        // With no option set, the identifier is the first 32 characters of md5sum's output, which
        // is the hex digest.
        EXPECT_EQ(identified(identifiers, file), referenceOutput("md5sum", {file}).left(32).toStdString());
    }
}

TEST_F(FileIdentifiersTest, CommandSplittingAndThePathPlaceholder)
{
    // A copy of echoargs inside a directory with a blank in its name, and with a blank in its own
    // name, tests a quoted program path.
    QDir(tools.path()).mkdir("my tools");
    const QString spaced = tools.filePath("my tools/echo args");
    QFile::copy(echoArgs, spaced);
    // The file is never created; echoargs only prints its arguments, so the path need not exist.
    const std::string path = tools.filePath("src/a.c").toStdString();
    struct Case {
        QString command;
        std::string arguments;
    };
    // Worked example: "   echoargs   -a    -b  " loses its outer blanks, runs of blanks act as one
    // separator, and the path is appended since there is no %BF, giving "-a|-b|path|".
    // "--file=%BF" stays literal and suppresses the appended path.
    const std::vector<Case> cases = {
        {echoArgs, path + "|"},
        {echoArgs + " %BF", path + "|"},
        {echoArgs + " %BF -q", path + "|-q|"},
        {"   " + echoArgs + "   -a    -b  ", "-a|-b|" + path + "|"},
        // Lower case is no placeholder; a word that merely holds it is kept
        // as it is, and the path is not appended then either.
        {echoArgs + " %bf", "%bf|" + path + "|"},
        {echoArgs + " --file=%BF", "--file=%BF|"},
        {echoArgs + " %BF %BF", path + "|" + path + "|"},
        // A quoted program may hold blanks; later quotes only separate words.
        {"\"" + spaced + "\" %BF -v", path + "|-v|"},
        {"\"" + spaced + "\" \"x y\" z", "x|y|z|" + path + "|"},
        {"\"" + echoArgs + "\"", path + "|"},
        {"\"" + echoArgs + "\"a\"b\"", "a|b|" + path + "|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command.toStdString());
        // A fresh FileIdentifiers per case, because the cache would otherwise return the first
        // case's result for the same path.
        FileIdentifiers identifiers = byCommand(c.command);
        EXPECT_EQ(identified(identifiers, QString::fromStdString(path)), c.arguments);
    }
}

TEST_F(FileIdentifiersTest, CommandLogLines)
{
    FileIdentifiers identifiers = byCommand(echoArgs + " -x %BF");
    // The path /t/a.c need not exist, since the command only echoes it.
    ASSERT_EQ(identified(identifiers, "/t/a.c"), "-x|/t/a.c|");
    const std::string tool = echoArgs.toStdString();
    // Four lines per command run: the program, the arguments with %BF replaced, the whole command
    // line, and the raw output after "Ident :  ".
    EXPECT_EQ(capture.texts(), (Lines{"Ident Process : " + tool, "Ident args    : -x /t/a.c",
                                      "Running ident : " + tool + " -x /t/a.c", "Ident :  -x|/t/a.c|"}));
}

TEST_F(FileIdentifiersTest, OutputIsTrimmedAndReadAsUtf8)
{
    struct Case {
        std::string output;
        QString identifier;
    };
    // The strings go through the shell's printf, so "\\r\\n" reaches printf as an escape. The
    // octal escapes make the same bytes that the expected side reads as UTF-8.
    const std::vector<Case> cases = {
        {"1234\\r\\n", "1234"},
        {" \\t 42 17 \\n\\n", "42 17"},
        {"r\\303\\251f\\342\\202\\254", QString::fromUtf8("r\xc3\xa9" "f\xe2\x82\xac")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        // The single quotes keep the shell from touching the escapes and leave them to printf.
        const QString tool = tools.script("print", "printf '" + c.output + "'\n");
        FileIdentifiers identifiers = byCommand(tool);
        QString identifier;
        ASSERT_TRUE(identifiers.identify("/t/a.c", identifier));
        EXPECT_EQ(identifier, c.identifier);
    }
}

TEST_F(FileIdentifiersTest, EachPathRunsTheCommandOnceFailuresIncluded)
{
    FileIdentifiers identifiers = byCommand(echoArgs);
    EXPECT_EQ(identified(identifiers, "/t/a.c"), "/t/a.c|");
    // A cached hit also overwrites the stale output with the stored identifier.
    QString cached = "stale";
    EXPECT_TRUE(identifiers.identify("/t/a.c", cached));
    EXPECT_EQ(cached, "/t/a.c|");
    EXPECT_EQ(identified(identifiers, "/t/a.c"), "/t/a.c|");
    // Three identify calls on one path cost one run.
    EXPECT_EQ(runs(), 1);
    // Keys are case-sensitive.
    EXPECT_EQ(identified(identifiers, "/t/A.c"), "/t/A.c|");
    EXPECT_EQ(runs(), 2);

    // The failing script appends to the same runs file, so its single run below brings the total
    // from 2 to 3.
    const QString failing = tools.script("failing", "echo run >> \"$(dirname \"$0\")/runs\"\nexit 1\n");
    FileIdentifiers failed = byCommand(failing);
    EXPECT_EQ(identified(failed, "/t/a.c"), "<none>");
    EXPECT_EQ(identified(failed, "/t/a.c"), "<none>");
    QString none = "stale";
    EXPECT_FALSE(failed.identify("/t/a.c", none));
    EXPECT_EQ(none, "");
    // Three failed identify calls added only one run, so failures are cached as well.
    EXPECT_EQ(runs(), 3);
    EXPECT_TRUE(failed.hasEntry("/t/a.c"));
    // A failed path keeps an entry whose identifier is empty.
    EXPECT_EQ(failed.cachedIdentifier("/t/a.c"), "");
}

TEST_F(FileIdentifiersTest, SeededNamesAreNotIdentifiedAgain)
{
    FileIdentifiers identifiers = byCommand(echoArgs);
    identifiers.seed("/lib/x.h", "stored");
    identifiers.seed("$ROOTPATH/a.c", "root-stored");
    // A seeded empty identifier counts as success: identify returns true with "". The cache
    // therefore records success apart from the identifier text, because a failure stores "" too.
    identifiers.seed("/lib/empty.h", "");
    EXPECT_EQ(identified(identifiers, "/lib/x.h"), "stored");
    EXPECT_EQ(identified(identifiers, "/lib/empty.h"), "");
    EXPECT_EQ(runs(), 0);
    EXPECT_TRUE(identifiers.hasEntry("$ROOTPATH/a.c"));
    EXPECT_EQ(identifiers.cachedIdentifier("$ROOTPATH/a.c"), "root-stored");
    // Seeded keys are compared case-sensitively, so "$rootpath" does not match "$ROOTPATH".
    EXPECT_FALSE(identifiers.hasEntry("$rootpath/a.c"));
    // An unknown path also gives "" from cachedIdentifier, so only hasEntry separates it from a
    // cached failure.
    EXPECT_EQ(identifiers.cachedIdentifier("/nowhere"), "");
}

TEST_F(FileIdentifiersTest, FailedCommandsGiveNoIdentifier)
{
    struct Case {
        std::string body;
        Lines tail; // the log lines after the three command lines
        std::string outcome; // how whyUnidentified says it ended
    };
    // The cases cover a non-zero exit with output, a zero exit with no output, an output of blanks
    // only, a process still running after it printed, one still running after printing only to
    // stderr, and one killed by signal 9. Each ends in a different outcome text.
    const std::vector<Case> cases = {
        {"echo out; echo err >&2; exit 2\n", {"stdout :  out\n", "stderr :  err\n"}, "exit status 2"},
        {"exit 0\n",
         {"ERROR: ident command failed to wait for reading", "stdout :  ", "stderr :  ", "Ident :  "},
         "exit status 0, no output"},
        {"printf ' \\r\\n'\n", {"Ident :  "}, "exit status 0, blank output"},
        {"echo 1234; exec sleep " + own_processes::sleepWord(60) + "\n", {"ERROR : ident command failed to finish"},
         "still running after its waits"},
        {"echo err >&2; exec sleep " + own_processes::sleepWord(60) + "\n",
         {"ERROR: ident command failed to wait for reading", "stdout :  ", "stderr :  err\n",
          "ERROR : ident command failed to finish"},
         "still running after its waits"},
        {"kill -9 $$\n",
         {"ERROR: ident command failed to wait for reading", "stdout :  ", "stderr :  ", "stdout :  ",
          "stderr :  "},
         "ended by signal 9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const QString tool = tools.script("tool", c.body);
        // Cleared per case so that the first three lines erased below are this case's command
        // lines.
        capture.clear();
        FileIdentifiers identifiers = byCommand(tool);
        // Before any identify, nothing is recorded as a reason.
        EXPECT_EQ(identifiers.whyUnidentified("/t/a.c"), "");
        EXPECT_EQ(identified(identifiers, "/t/a.c"), "<none>");
        Lines lines = capture.texts();
        ASSERT_GE(lines.size(), 3u);
        // The first three lines (program, arguments, command line) are the same shape in every
        // case, so only what follows is compared.
        lines.erase(lines.begin(), lines.begin() + 3);
        EXPECT_EQ(lines, c.tail);
        EXPECT_EQ(identifiers.whyUnidentified("/t/a.c"),
                  "Identifier command '" + tool.toStdString() + "' gave no identifier for '/t/a.c' (" + c.outcome + ")");
    }
}

// A command that cannot be started would leave every file unknown: it
// stops the run, named with the system's reason, after its log lines.
TEST_F(FileIdentifiersTest, CommandThatCannotStartStopsTheRun)
{
    // Written with write() rather than script(), so the expected outcome is Permission denied.
    const QString notExecutable = tools.write("plain.sh", "#!/bin/sh\necho 1\n");
    const QString noInterpreter = tools.script("nointerpreter", "echo 1\n");
    // script() makes the file runnable, then write() replaces its contents with an interpreter
    // line naming a path that does not exist. Starting it then fails with No such file or
    // directory even though the file itself exists.
    tools.write("nointerpreter", "#!/nonexistent/interpreter\necho 1\n");
    struct Case {
        // The option's value; "::" alone leaves the tag empty, so "::" is
        // run as a command.
        QString command;
        std::string line;
    };
    const Case cases[] = {
        {"::", "Cannot start '::': No such file or directory - nothing was stored."},
        {notExecutable, "Cannot start '" + notExecutable.toStdString() + "': Permission denied - nothing was stored."},
        {tools.path(), "Cannot start '" + tools.path().toStdString() + "': Permission denied - nothing was stored."},
        {noInterpreter,
         "Cannot start '" + noInterpreter.toStdString() + "': No such file or directory - nothing was stored."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command.toStdString());
        capture.clear();
        FileIdentifiers identifiers(capture.log, kShortWait);
        identifiers.setIdentifierOption(c.command, QString());
        QString identifier;
        try {
            identifiers.identify("/t/a.c", identifier);
            // Reached only if identify returned normally instead of raising.
            ADD_FAILURE() << "no U_RunStopped";
        } catch (const U_RunStopped& stopped) {
            EXPECT_EQ(std::string(stopped.what()), c.line);
        }
        const std::string program = c.command.toStdString();
        // Even when the start fails, the full sequence of log lines, down to an empty "Ident :  ",
        // is written before the exception leaves identify.
        EXPECT_EQ(capture.texts(),
                  (Lines{"Ident Process : " + program, "Ident args    : /t/a.c", "Running ident : " + program + " /t/a.c",
                         "ERROR : ident command failed to start", "ERROR: ident command failed to wait for reading",
                         "stdout :  ", "stderr :  ", "Ident :  "}));
    }
}

TEST_F(FileIdentifiersTest, DigestsEqualMd5sum)
{
    // 300000 bytes whose values run from 0 to 250 in a shifting order, so the digest covers many
    // input blocks of non-uniform data.
    std::string big;
    for (unsigned i = 0; i < 300000; ++i)
        big += char(i * 7919u % 251u);
    const std::vector<std::pair<QString, std::string>> files = {
        {"empty", ""}, {"one line.c", "int a;\n"}, {"block", std::string(1024, 'x')}, {"big.bin", big}};
    FileIdentifiers identifiers(capture.log, kShortWait);
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name.toStdString());
        const QString file = tools.write(name, bytes);
        const QString expected = QString::fromLatin1(referenceOutput("md5sum", {file}).left(32));
        ASSERT_EQ(expected.size(), 32);
        EXPECT_EQ(identified(identifiers, file), expected.toStdString());
        ASSERT_FALSE(capture.texts().empty());
        // A digest's last log line is "Hash :  " followed by the digest, a blank and the path.
        EXPECT_EQ(capture.texts().back(), ("Hash :  " + expected + " " + file).toStdString());
    }
    // A second identify of the empty file comes from the cache. It is compared with a fixed value
    // so that the check does not rest on md5sum alone.
    EXPECT_EQ(identified(identifiers, tools.filePath("empty")), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST_F(FileIdentifiersTest, MissingOrUnreadableFileHasNoIdentifier)
{
    FileIdentifiers identifiers(capture.log, kShortWait);
    const QString missing = tools.filePath("missing.c");
    EXPECT_EQ(identified(identifiers, missing), "<none>");
    // A directory cannot be digested either, but its reason differs from a missing file's.
    EXPECT_EQ(identified(identifiers, tools.path()), "<none>");
    EXPECT_EQ(capture.texts(), (Lines{("Error : unable to generate hash for " + missing).toStdString(),
                                      ("Error : unable to generate hash for " + tools.path()).toStdString()}));
    EXPECT_EQ(identifiers.whyUnidentified(missing),
              "Cannot read '" + missing.toStdString() + "' for its MD5 (No such file or directory)");
    EXPECT_EQ(identifiers.whyUnidentified(tools.path()),
              "Cannot read '" + tools.path().toStdString() + "' for its MD5 (not a regular file)");
    // Remembered: a file that appears later in the run is not read.
    tools.write("missing.c", "int a;\n");
    // The cached failure holds even though the file now exists, and no new log line is written.
    EXPECT_EQ(identified(identifiers, missing), "<none>");
    EXPECT_EQ(capture.texts().size(), 2u);
}

// Short of descriptors, a digest cannot tell whether the file changed: it
// raises, naming the file, instead of leaving it unknown, and logs nothing.
TEST_F(FileIdentifiersTest, AShortageOfDescriptorsRaisesInsteadOfLeavingTheFileUnknown)
{
    if (testsupport::sanitizersNeedDescriptors)
        GTEST_SKIP() << "the sanitizers need descriptors of their own";
    FileIdentifiers identifiers(capture.log, kShortWait);
    const QString file = tools.write("a.c", "int a;\n");
    QString identifier;
    // Runs identify under a shortage of descriptors and returns the text of the U_ResourceShortage
    // it expects to be thrown.
    const std::string text =
        testsupport::shortageText<U_ResourceShortage>(0, [&] { identifiers.identify(file, identifier); });
    EXPECT_EQ(text, "Cannot open '" + file.toStdString() + "': Too many open files - nothing was stored.");
    // Unlike a missing file, which logs an error, the shortage leaves the log empty.
    EXPECT_EQ(capture.texts(), Lines{});
}

} // namespace

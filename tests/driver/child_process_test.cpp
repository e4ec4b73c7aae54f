/*
 * Drives ChildProcess through small shell scripts written by ToolDir. Each test follows the order
 * start, waitForStarted, waitForFirstOutput, waitForFinished, and then reads the captured streams.
 * The constructor's first argument is the wait in milliseconds. An optional second argument caps
 * the output kept; a child that passes the cap fails and its output is dropped. The cases cover
 * exit codes, a closed input, programs that cannot start, a shortage of descriptors, signals,
 * hangs that outlast the wait, and output past the cap.
 */
#include "driver/identify/ChildProcess.h"

#include "FakeTools.h"
#include "tests/own_processes.h"
#include "../platform/descriptor_limit.h"
#include "core/U_ResourceShortage.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

namespace {

class ChildProcessTest : public ::testing::Test {
protected:
    ToolDir tools;
};

TEST_F(ChildProcessTest, CollectsBothStreamsAndTheExitCode)
{
    // The script prints each argument followed by '|'. The expected text therefore shows that "a
    // b" arrives as one argument and that the quotes of "\"c\"" reach the tool unchanged.
    const QString tool = tools.script("tool", "printf 'out %s|' \"$@\"; echo err >&2; exit 3\n");
    ChildProcess child(kShortWait);
    child.start(tool, {"a b", "\"c\""});
    ASSERT_TRUE(child.waitForStarted());
    EXPECT_TRUE(child.waitForFirstOutput());
    ASSERT_TRUE(child.waitForFinished());
    EXPECT_EQ(child.exitCode(), 3);
    EXPECT_EQ(child.readStandardOutput(), "out a b|out \"c\"|");
    EXPECT_EQ(child.readStandardError(), "err\n");
    // A read takes what it returns.
    EXPECT_EQ(child.readStandardOutput(), "");
}

TEST_F(ChildProcessTest, StandardInputIsClosed)
{
    // `read` fails at once on a closed input instead of waiting for it.
    const QString tool = tools.script("tool", "if read line; then echo got; else echo eof; fi\n");
    ChildProcess child(kShortWait);
    child.start(tool, {});
    ASSERT_TRUE(child.waitForStarted());
    ASSERT_TRUE(child.waitForFinished());
    EXPECT_EQ(child.readStandardOutput(), "eof\n");
}

TEST_F(ChildProcessTest, EndWithoutOutput)
{
    // The script exits without printing anything, so the first-output wait ends false.
    const QString tool = tools.script("tool", "exit 0\n");
    ChildProcess child(kShortWait);
    child.start(tool, {});
    ASSERT_TRUE(child.waitForStarted());
    EXPECT_FALSE(child.waitForFirstOutput());
    // The end was seen during the output wait; it still counts as an end.
    EXPECT_TRUE(child.waitForFinished());
    EXPECT_TRUE(child.finished());
    EXPECT_EQ(child.exitCode(), 0);
}

TEST_F(ChildProcessTest, ProgramsThatCannotStart)
{
    const QString notExecutable = tools.write("plain", "echo hi\n");
    // These are a null program, a missing path, a file written without the execute bit (write,
    // unlike script, sets no permissions) and the directory itself. Each one fails every wait.
    for (const QString& program : {QString(), tools.filePath("missing"), notExecutable, tools.path()}) {
        SCOPED_TRACE(program.toStdString());
        ChildProcess child(kShortWait);
        child.start(program, {"x"});
        EXPECT_FALSE(child.waitForStarted());
        EXPECT_FALSE(child.waitForFirstOutput());
        EXPECT_FALSE(child.waitForFinished());
        EXPECT_FALSE(child.started());
        EXPECT_FALSE(child.finished());
    }
}

// Without descriptors for its pipes the process, not the tool, is short:
// that is no failed tool (which the run would take as a file it cannot
// identify) but a failure of the run.
TEST_F(ChildProcessTest, NoDescriptorsToStartRaisesAShortage)
{
    if (testsupport::sanitizersNeedDescriptors)
        GTEST_SKIP() << "a sanitizer needs descriptors of its own";
    const QString tool = tools.script("hello", "echo hi\n");
    const int before = testsupport::DescriptorLimit::openDescriptors();
    const std::string text = testsupport::shortageText<U_ResourceShortage>(2, [&] {
        ChildProcess child(kShortWait);
        child.start(tool, {});
    });
    // The text must name the tool and the system's error. Equal descriptor counts before and after
    // show that the failed start leaves none open.
    EXPECT_NE(text.find("Cannot start '" + tool.toStdString() + "': Too many open files"), std::string::npos) << text;
    EXPECT_EQ(testsupport::DescriptorLimit::openDescriptors(), before);

    // With the limit gone, the same script starts and prints, so the shortage came from the limit
    // and not from the tool.
    ChildProcess child(kShortWait);
    child.start(tool, {});
    EXPECT_TRUE(child.waitForFinished());
    EXPECT_EQ(child.readStandardOutput(), "hi\n");
}

TEST_F(ChildProcessTest, ChildEndedBySignalHasNonZeroExitCode)
{
    // The shell kills itself with SIGKILL and never exits normally; exitCode must still be nonzero
    // so that the run is not read as a success.
    const QString tool = tools.script("tool", "kill -9 $$\n");
    ChildProcess child(kShortWait);
    child.start(tool, {});
    ASSERT_TRUE(child.waitForStarted());
    ASSERT_TRUE(child.waitForFinished());
    EXPECT_NE(child.exitCode(), 0);
}

TEST_F(ChildProcessTest, ChildStillRunningAfterItsWaitIsKilledAndItsOutputDropped)
{
    // The script writes to both streams and then execs a long sleep. The process killed when the
    // wait runs out is therefore the sleeping one, and its earlier output is dropped rather than
    // returned.
    const QString tool =
        tools.script("tool", "echo partial; echo partial >&2; exec sleep " + own_processes::sleepWord(60) + "\n");
    ChildProcess child(kShortWait);
    child.start(tool, {});
    ASSERT_TRUE(child.waitForStarted());
    EXPECT_TRUE(child.waitForFirstOutput());
    EXPECT_FALSE(child.waitForFinished());
    EXPECT_TRUE(child.timedOut());
    EXPECT_FALSE(child.finished());
    EXPECT_EQ(child.readStandardOutput(), "");
    EXPECT_EQ(child.readStandardError(), "");
    // Asking again changes nothing.
    EXPECT_FALSE(child.waitForFinished());
}

TEST_F(ChildProcessTest, SilentHangFailsTheOutputWaitToo)
{
    const QString tool = tools.script("tool", "exec sleep " + own_processes::sleepWord(60) + "\n");
    ChildProcess child(kShortWait);
    child.start(tool, {});
    ASSERT_TRUE(child.waitForStarted());
    EXPECT_FALSE(child.waitForFirstOutput());
    EXPECT_FALSE(child.waitForFinished());
    EXPECT_TRUE(child.timedOut());
}

TEST_F(ChildProcessTest, OutputUpToTheCapIsKeptBeyondItTheChildFails)
{
    // head writes $1 zero bytes to descriptor $2, where "1" is standard output and "2" is standard
    // error.
    const QString tool = tools.script("tool", "head -c \"$1\" /dev/zero >&\"$2\"; exit 0\n");
    struct Case {
        const char* bytes;
        const char* stream;
        bool kept;
    };
    // Exactly 1024 bytes is kept on either stream, while 1025 bytes, or 200000 bytes on standard
    // error, fails the child. When it fails, both reads come back empty.
    for (const Case& c : {Case{"1024", "1", true}, Case{"1025", "1", false}, Case{"1024", "2", true},
                          Case{"200000", "2", false}}) {
        SCOPED_TRACE(std::string(c.bytes) + " bytes on " + c.stream);
        ChildProcess child(kShortWait, 1024);
        child.start(tool, {c.bytes, c.stream});
        ASSERT_TRUE(child.waitForStarted());
        child.waitForFirstOutput();
        EXPECT_EQ(child.waitForFinished(), c.kept);
        EXPECT_EQ(child.outputTooLarge(), !c.kept);
        const qint64 size = child.readStandardOutput().size() + child.readStandardError().size();
        EXPECT_EQ(size, c.kept ? 1024 : 0);
    }
}

TEST_F(ChildProcessTest, EndlessOutputIsStoppedAtTheCap)
{
    // `yes` would run for ever; the cap ends it long before the end wait.
    ChildProcess child(60000, 4096);
    child.start("yes", {});
    ASSERT_TRUE(child.waitForStarted());
    // Even though yes prints at once, hitting the cap makes the first-output wait report false.
    EXPECT_FALSE(child.waitForFirstOutput());
    EXPECT_FALSE(child.waitForFinished());
    EXPECT_TRUE(child.outputTooLarge());
    // The wait is 60000 ms, so outputTooLarge with no time-out shows that the cap, not the timer,
    // ended the child.
    EXPECT_FALSE(child.timedOut());
}

} // namespace

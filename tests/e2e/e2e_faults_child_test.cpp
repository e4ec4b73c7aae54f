// Identifier commands and diff tools that misbehave: they hang, flood their
// output, close it early or are killed by a signal. The run stays within its
// waits, its memory stays bounded, no process it started lingers, and the
// file is handled as a failed tool says: a failed identification changes
// nothing; a failed diff carries no active row over.
//
// Most cases run the program's twin with 2-second waits; one runs the
// shipped program with its 30-second waits.

#include "e2e_faults.h"
#include "tests/own_processes.h"

#include <QElapsedTimer>
#include <QThread>

namespace e2e {
namespace {

// The process `pid` still runs (it exists and is no zombie).
bool running(const std::string& pid)
{
    QFile stat(QString::fromStdString("/proc/" + pid + "/stat"));
    if (pid.empty() || !stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const int close = text.lastIndexOf(')');
    return close > 0 && text.mid(close + 2, 1) != "Z";
}

struct Misbehaviour {
    const char* name;
    // Shell text; "$GRANDCHILD" is the file for a started grandchild's pid,
    // "$HANG" the test's own word for a sleep of about 600 s.
    const char* body;
    // How a tool that behaves so ended, as the run names it.
    const char* outcome;
};

// Each either hangs holding its pipes through a grandchild, floods, closes
// its output early, or dies by a signal (some after partial output).
const Misbehaviour misbehaviours[] = {
    {"hangs silently", "sleep $HANG & echo $! > \"$GRANDCHILD\"; wait\n", "still running after its waits"},
    {"hangs after some output", "echo 10d9; sleep $HANG & echo $! > \"$GRANDCHILD\"; wait\n",
     "still running after its waits"},
    {"closes its output and hangs", "exec >&- 2>&-; sleep $HANG & echo $! > \"$GRANDCHILD\"; wait\n",
     "still running after its waits"},
    {"floods gigabytes", "head -c 4000000000 /dev/zero | tr '\\0' '1'\n", "output too large"},
    {"floods its error stream", "head -c 4000000000 /dev/zero >&2\n", "output too large"},
    {"is killed silently", "kill -KILL $$\n", "ended by signal 9"},
    {"is killed after some output", "echo 10d9; kill -KILL $$\n", "ended by signal 9"},
};

class MisbehavingTools : public Faults {
protected:
    void SetUp() override
    {
        Faults::SetUp();
        program = SEDIMARK_QUICKWAIT_BIN;
        a = src + "/a.c";
        grandchild = root + "/grandchild.pid";
        hang = own_processes::sleepWord(600);
        writeFile(a, lines(10));
        writeErr(errOf(a), {{a, 3, 1, 100}, {a, 6, 2, 200}, {a, 8, 1, 300}});
    }

    void TearDown() override
    {
        own_processes::endProcessesWith(hang);
        Faults::TearDown();
    }

    // A tool script that behaves as `body` says.
    std::string tool(const std::string& name, const std::string& body)
    {
        const std::string path = root + "/" + name + ".sh";
        writeFile(path, "GRANDCHILD='" + grandchild + "'\nHANG=" + hang + "\n" + body);
        return path;
    }

    // Runs and checks the common promises: status 0 within `bound` ms, no
    // grandchild left running.
    RunResult runWithin(const std::vector<std::string>& args, qint64 bound)
    {
        QFile::remove(QString::fromStdString(grandchild));
        QElapsedTimer timer;
        timer.start();
        const RunResult run = sedimarkVia({}, args);
        EXPECT_LT(timer.elapsed(), bound);
        EXPECT_EQ(run.status, 0) << run.err;
        const std::string pid = bytesOf(grandchild);
        if (pid != "<missing>") {
            const std::string trimmed = QString::fromStdString(pid).trimmed().toStdString();
            for (int i = 0; i < 50 && running(trimmed); ++i) QThread::msleep(20);
            EXPECT_FALSE(running(trimmed)) << "grandchild " << trimmed;
        }
        return run;
    }

    void activate(int line) { sql("UPDATE DT_Suppression SET SP_State = 1 WHERE SP_Line = " + std::to_string(line) + ";"); }

    std::string a, grandchild;
    std::string hang;  // the word of this test's sleeps
};

// A failed identification is no change: identifier and rows stay.
TEST_F(MisbehavingTools, AnIdentifierCommandThatMisbehavesChangesNothing)
{
    const std::string good = tool("good", "head -n 1 \"$1\"\n");
    ASSERT_EQ(sedimark({"-op", out, "-sop", src, "-ident", "sh " + good, a}).status, 0);
    activate(3);
    const std::string before = dump();
    for (const Misbehaviour& m : misbehaviours) {
        SCOPED_TRACE(m.name);
        const std::string bad = tool("bad", m.body);
        // Each of the three waits is 2 s: the run ends long before the
        // tool's 600 s, however busy the machine.
        const RunResult run = runWithin({"-op", out, "-sop", src, "-po", "baseline::log=-", "-ident", "sh " + bad, a}, 60000);
        EXPECT_EQ(dump(), before);
        EXPECT_EQ(countLogText(run.out, "WARNING: Unable to identify file - treated as unchanged :  " + a), 1);
        // Its active row may now sit at a stale line: named, with how the
        // command ended.
        EXPECT_EQ(run.err, "Identifier command 'sh' gave no identifier for '" + a + "' (" + m.outcome +
                               ") - 1 active row kept at a line that may be stale.\n");
    }
}

// A failed diff gives no patch: the file takes its new identifier, its old
// rows go, and no active row is carried, exactly as with a tool that fails
// at once; standard error names the file, how the tool ended and the active
// rows lost.
TEST_F(MisbehavingTools, ADiffToolThatMisbehavesCarriesNoRowOver)
{
    ASSERT_EQ(sedimark({"-op", out, "-sop", src, a}).status, 0);
    activate(3);
    activate(8);
    const std::string baseline = readFile(database);
    writeFile(a, lines(9));  // line 10 removed: rows on 3 and 8 keep their lines
    const std::string failing = tool("failing", "exit 2\n");
    const RunResult failed = sedimark({"-op", out, "-sop", src, "-sdt", "sh " + failing + " %BF", a});
    ASSERT_EQ(failed.status, 0);
    const auto named = [this](const std::string& outcome) {
        return "Diff tool 'sh' gave no patch for '" + a + "' (" + outcome + ") - 2 active rows were not carried over.\n";
    };
    EXPECT_EQ(failed.err, named("exit status 2"));
    const std::string expected = dump();
    EXPECT_EQ(sql("SELECT count(*) FROM DT_Suppression WHERE SP_State = 1;"), "0\n");

    for (const Misbehaviour& m : misbehaviours) {
        SCOPED_TRACE(m.name);
        writeFile(database, baseline);
        const std::string bad = tool("bad", m.body);
        const RunResult run = runWithin({"-op", out, "-sop", src, "-sdt", "sh " + bad + " %BF", a}, 60000);
        EXPECT_EQ(dump(), expected);
        EXPECT_EQ(run.err, named(m.outcome));
    }

    // A tool that reports the change for real carries the rows.
    writeFile(database, baseline);
    ASSERT_EQ(sedimark({"-op", out, "-sop", src, "-sdt", "sh " + tool("real", "echo 10d9\n") + " %BF", a}).status, 0);
    EXPECT_EQ(sql("SELECT count(*) FROM DT_Suppression WHERE SP_State = 1;"), "2\n");
}

// A tool that does its work but leaves a process running in the
// background: the run ends well (status 0, the tool's answer taken), and
// nothing of the tool is left running after it.
TEST_F(MisbehavingTools, NoProcessOfAToolOutlivesARunThatEndsWell)
{
    const std::string leaves = "sleep $HANG >/dev/null 2>&1 & echo $! > \"$GRANDCHILD\"\n";
    ASSERT_EQ(sedimark({"-op", out, "-sop", src, a}).status, 0);
    activate(3);
    const std::string baseline = readFile(database);
    writeFile(a, lines(9));
    runWithin({"-op", out, "-sop", src, "-sdt", "sh " + tool("diff", leaves + "echo 10d9\n") + " %BF", a}, 60000);
    EXPECT_EQ(sql("SELECT count(*) FROM DT_Suppression WHERE SP_State = 1;"), "1\n");
    EXPECT_NE(bytesOf(grandchild), "<missing>");

    // The new identifier needs a diff tool that starts (the active row).
    writeFile(database, baseline);
    runWithin({"-op", out, "-sop", src, "-sdt", "true", "-ident", "sh " + tool("ident", leaves + "echo v2\n"), a},
              60000);
    EXPECT_NE(bytesOf(grandchild), "<missing>");
    EXPECT_EQ(sql("SELECT FR_Ident FROM RF_FileReg;"), "v2\n");
}

// Output beyond the cap ends the tool: the run's memory stays far below
// what the tool writes.
TEST_F(MisbehavingTools, AFloodingToolDoesNotFillTheMemory)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "resident memory is not meaningful under the address sanitizer";
#endif
    const std::string bad = tool("bad", misbehaviours[3].body);
    runWithin({"-op", out, "-sop", src, "-ident", "sh " + bad, a}, 60000);
    struct rusage usage {};
    ASSERT_EQ(::getrusage(RUSAGE_CHILDREN, &usage), 0);
    // ru_maxrss is in KiB: the cap is 64 MiB per stream.
    EXPECT_LT(usage.ru_maxrss, 200 * 1024);
}

// The shipped program: an identifier command that hangs ends after the
// 30-second waits (first output, then the end), and its grandchild with it.
TEST_F(MisbehavingTools, TheShippedProgramEndsAHangingIdentifierAfterItsWaits)
{
    program = SEDIMARK_BIN;
    const std::string bad = tool("bad", misbehaviours[0].body);
    QElapsedTimer timer;
    timer.start();
    // Bounded well below the tool's 600 s (and the harness's own wait).
    const RunResult run = runWithin({"-op", out, "-sop", src, "-po", "baseline::log=-", "-ident", "sh " + bad, a}, 110000);
    EXPECT_GE(timer.elapsed(), 59000);
    EXPECT_EQ(countLogText(run.out, "ERROR : ident command failed to finish"), 1);
}

}  // namespace
}  // namespace e2e

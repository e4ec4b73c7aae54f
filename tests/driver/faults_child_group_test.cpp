// A child killed after its wait takes the processes it started with it: a
// wrapper script's grandchild neither lingers nor keeps the output pipe open.

#include "driver/identify/ChildProcess.h"

#include "FakeTools.h"
#include "tests/own_processes.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

namespace {

// The process `pid` still runs (it exists and is no zombie).
bool running(const QByteArray& pid)
{
    QFile stat("/proc/" + pid + "/stat");
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const int close = text.lastIndexOf(')');
    return close > 0 && text.mid(close + 2, 1) != "Z";
}

TEST(ChildProcessGroup, AKilledChildTakesItsGrandchildrenWithIt)
{
    ToolDir tools;
    const QString pidFile = tools.path() + "/grandchild.pid";
    // The grandchild holds the pipes; the script itself waits for it.
    // The grandchildren carry a word of the test's own; any a failed case
    // left running ends with the test.
    const own_processes::OwnWord hang(300);
    struct Case {
        const char* name;
        std::string body;
    };
    const Case cases[] = {
        {"silent", "sleep " + hang.text() + " & echo $! > \"$1\"; wait\n"},
        {"some output", "echo partial; sleep " + hang.text() + " & echo $! > \"$1\"; wait\n"},
        {"endless output", "yes " + hang.text() + " & echo $! > \"$1\"; wait\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(pidFile);
        const QString tool = tools.script("tool", c.body);
        QElapsedTimer timer;
        timer.start();
        {
            ChildProcess child(500, 1024 * 1024);
            child.start(tool, {pidFile});
            ASSERT_TRUE(child.waitForStarted());
            child.waitForFirstOutput();
            EXPECT_FALSE(child.waitForFinished());
        }
        EXPECT_LT(timer.elapsed(), 5000);
        QFile file(pidFile);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray pid = file.readAll().trimmed();
        // The grandchild is gone (reaped by whoever adopted it, or a zombie).
        for (int i = 0; i < 50 && running(pid); ++i) QThread::msleep(20);
        EXPECT_FALSE(running(pid)) << pid.constData();
    }
}

}  // namespace

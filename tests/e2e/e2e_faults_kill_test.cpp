// A run killed at any moment stores all of its work or none of it: after a
// SIGKILL the baseline passes SQLite's integrity check and holds either what
// it held before the run or what the complete run gives. SIGTERM and SIGINT
// end the run through the frame's signal handler and store nothing.

#include "e2e_faults.h"

#include <QElapsedTimer>
#include <QThread>

#include <random>

namespace e2e {
namespace {

class Killed : public Faults {
protected:
    void SetUp() override
    {
        Faults::SetUp();
        // The baseline before: a few files, some of them changed below so
        // that the run also re-identifies and deletes.
        const std::vector<std::string> old = makeSources(20, 40, "old");
        ASSERT_EQ(sedimark(runArgs(old)).status, 0);
        for (int i = 0; i < 20; i += 3) writeFile(old[i], lines(25, "changed"));
        sources = makeSources(1500, 250);
        sources.insert(sources.end(), old.begin(), old.end());
        before = dump();
        beforeBytes = readFile(database);

        // The complete run, on a copy.
        const std::string copy = root + "/complete.sup";
        writeFile(copy, beforeBytes);
        QElapsedTimer timer;
        timer.start();
        const RunResult run = sedimark(runArgs(sources, {"-sf", copy}));
        fullRun = timer.elapsed();
        ASSERT_EQ(run.status, 0) << run.err;
        complete = sql(".dump", copy);
        ASSERT_NE(complete, before);
    }

    // Puts the baseline back as it was before the run.
    void restore()
    {
        QFile::remove(QString::fromStdString(database + "-journal"));
        writeFile(database, beforeBytes);
    }

    // Starts the run, waits `delay` ms, sends `signal`; the run's result.
    RunResult runAndSignal(int delay, int signal)
    {
        QProcess process;
        process.setWorkingDirectory(QString::fromStdString(work));
        // Nobody reads the progress bar meanwhile: a full pipe would stall
        // the run.
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start("/usr/bin/env", command(runArgs(sources)));
        EXPECT_TRUE(process.waitForStarted());
        QThread::msleep(static_cast<unsigned long>(delay));
        if (process.state() == QProcess::Running)
            ::kill(static_cast<pid_t>(process.processId()), signal);
        RunResult result;
        EXPECT_TRUE(process.waitForFinished(120000));
        result.out = process.readAllStandardOutput().toStdString();
        result.err = process.readAllStandardError().toStdString();
        result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        return result;
    }

    std::vector<std::string> sources;
    std::string before, beforeBytes, complete;
    qint64 fullRun = 0;
};

TEST_F(Killed, ASigkillAtAnyMomentLeavesTheBaselineBeforeOrComplete)
{
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> moment(0, int(fullRun + fullRun / 4));
    int sawBefore = 0, sawComplete = 0;
    for (int i = 0; i < 30; ++i) {
        restore();
        const int delay = moment(random);
        SCOPED_TRACE("killed after " + std::to_string(delay) + " ms of a " + std::to_string(fullRun) + " ms run");
        runAndSignal(delay, SIGKILL);
        EXPECT_EQ(sql("PRAGMA integrity_check;"), "ok\n");
        const std::string now = dump();
        EXPECT_TRUE(now == before || now == complete) << now.size();
        sawBefore += now == before;
        sawComplete += now == complete;
    }
    // The moments fell inside the run as well as after it.
    EXPECT_GT(sawBefore, 0);
    EXPECT_GT(sawComplete, 0);
}

TEST_F(Killed, SigtermAndSigintEndTheRunWithTheFramesStatusAndStoreNothing)
{
    for (const auto& [signal, name] : {std::pair<int, const char*>{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}}) {
        SCOPED_TRACE(name);
        restore();
        const RunResult run = runAndSignal(int(fullRun / 2), signal);
        EXPECT_EQ(run.status, 19);
        EXPECT_EQ(run.err, std::string("Caught signal: (") + name + ")\nPlease contact Ondrel.\n");
        EXPECT_EQ(sql("PRAGMA integrity_check;"), "ok\n");
        EXPECT_EQ(dump(), before);
    }
}

}  // namespace
}  // namespace e2e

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
        // that the run also re-identifies and deletes (or moves, merging).
        old = makeSources(20, 40, "old");
        ASSERT_EQ(sedimark(runArgs(old)).status, 0);
        for (int i = 0; i < 20; i += 3) writeFile(old[i], lines(25, "changed"));
        before = dump();
        beforeBytes = readFile(database);
    }

    // The complete run of `arguments`, on a copy: its result and duration.
    void completeRun(const std::vector<std::string>& arguments)
    {
        args = arguments;
        const std::string copy = root + "/complete.sup";
        writeFile(copy, beforeBytes);
        std::vector<std::string> withCopy = {"-sf", copy};
        withCopy.insert(withCopy.end(), args.begin(), args.end());
        QElapsedTimer timer;
        timer.start();
        const RunResult run = sedimark(withCopy);
        fullRun = timer.elapsed();
        ASSERT_EQ(run.status, 0) << run.err;
        complete = sql(".dump", copy);
        ASSERT_NE(complete, before);
    }

    // A first run over many files with the old ones last.
    void importRun()
    {
        std::vector<std::string> sources = makeSources(1500, 250);
        sources.insert(sources.end(), old.begin(), old.end());
        completeRun(runArgs(sources));
    }

    // SIGKILL at seeded moments of the run. However fast or slow the machine
    // is, the first moment is the run's start and the last ones come after
    // the run has ended, so both outcomes are met.
    void killAtSeededMoments(unsigned seed)
    {
        std::mt19937 random(seed);
        std::uniform_int_distribution<int> moment(0, int(fullRun));
        int sawBefore = 0, sawComplete = 0;
        // The moments inside the run are what the test is about; one run
        // left to end by itself shows the complete outcome.
        const int moments = 14, afterTheEnd = 1;
        for (int i = 0; i < moments; ++i) {
            restore();
            const int delay = i == 0 ? 0 : i >= moments - afterTheEnd ? afterRunEnded : moment(random);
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

    // Puts the baseline back as it was before the run.
    void restore()
    {
        QFile::remove(QString::fromStdString(database + "-journal"));
        writeFile(database, beforeBytes);
    }

    // A delay that waits for the run to end by itself.
    static constexpr int afterRunEnded = -1;

    // Starts the run, waits `delay` ms (or for its end), sends `signal` if
    // it still runs; the run's result.
    RunResult runAndSignal(int delay, int signal)
    {
        QProcess process;
        process.setWorkingDirectory(QString::fromStdString(work));
        // Nobody reads the progress bar meanwhile: a full pipe would stall
        // the run.
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start("/usr/bin/env", command(args));
        EXPECT_TRUE(process.waitForStarted());
        if (delay == afterRunEnded)
            EXPECT_TRUE(process.waitForFinished(120000));
        else
            QThread::msleep(static_cast<unsigned long>(delay));
        if (process.state() == QProcess::Running)
            ::kill(static_cast<pid_t>(process.processId()), signal);
        RunResult result;
        EXPECT_TRUE(process.state() == QProcess::NotRunning || process.waitForFinished(120000));
        result.out = process.readAllStandardOutput().toStdString();
        result.err = process.readAllStandardError().toStdString();
        result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        return result;
    }

    std::vector<std::string> old, args;
    std::string before, beforeBytes, complete;
    qint64 fullRun = 0;
};

TEST_F(Killed, ASigkillAtAnyMomentOfAnImportLeavesTheBaselineBeforeOrComplete)
{
    importRun();
    killAtSeededMoments(20240611);
}

// The merge mode: the stored files re-identified (rows moved or dropped),
// then a large ".hoc" baseline merged.
TEST_F(Killed, ASigkillAtAnyMomentOfAMergeLeavesTheBaselineBeforeOrComplete)
{
    const std::vector<std::string> others = makeSources(1000, 300, "m");
    ASSERT_EQ(sedimark(runArgs(others, {"-sf", out + "/others.hoc"})).status, 0);
    completeRun({"-po", "baseline::GenFromHoc", "-sop", src, "-sdt", "diff /dev/null %BF", "-op", out, old[0]});
    killAtSeededMoments(20240612);
}

TEST_F(Killed, SigtermAndSigintEndTheRunWithTheFramesStatusAndStoreNothing)
{
    importRun();
    // The signal comes once the run has read its 100th of 1,520 files: well
    // inside the run, however fast or slow the machine.
    const std::string log = root + "/run.log";
    std::vector<std::string> logged = args;
    logged.insert(logged.begin(), {"-po", "baseline::log=" + log});
    const auto hundredRead = [](const std::string& text) {
        int count = 0;
        for (std::size_t at = text.find("Reading in errfile"); at != std::string::npos && count < 100;
             at = text.find("Reading in errfile", at + 1))
            ++count;
        return count >= 100;
    };
    for (const auto& [signal, name] : {std::pair<int, const char*>{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}}) {
        SCOPED_TRACE(name);
        restore();
        bool sent = false;
        const RunResult run = signalAt(command(logged), work, log, hundredRead, signal, sent);
        EXPECT_TRUE(sent);
        EXPECT_EQ(run.status, 19);
        EXPECT_EQ(run.err, std::string("Caught signal: (") + name + ")\nPlease contact Ondrel.\n");
        EXPECT_EQ(sql("PRAGMA integrity_check;"), "ok\n");
        EXPECT_EQ(dump(), before);
    }
}

}  // namespace
}  // namespace e2e

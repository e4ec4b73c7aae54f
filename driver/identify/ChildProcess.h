#pragma once
// One child process run to its end: the identifier command or the diff tool.
// The child's standard input is closed; its standard output and standard
// error are collected up to a cap each. Every wait is bounded. A child that
// is still running after its end wait, or that writes more than the cap, is
// killed and reaped, counts as failed, and its output is dropped, so that a
// partial output is never taken for a whole one. The kill reaches the
// child's whole process group: a script's own children end with it. No
// child outlives the run: what is left of its group when it ends is ended
// then, a fatal signal ends its group, and the child itself is killed when
// the run dies in any other way.
//
// Threads: one object belongs to one thread; objects of several threads
// may run their children side by side.

#include "driver/identify/ProcessShare.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class SpawnedChild;

class ChildProcess {
public:
    static constexpr int defaultWaitMilliseconds = 30000;
    static constexpr std::int64_t defaultOutputLimit = std::int64_t(64) * 1024 * 1024;

    // `waitMilliseconds` bounds each of the three waits (start, first output,
    // end); `outputLimit` is the most bytes taken from each of standard output
    // and standard error.
    explicit ChildProcess(int waitMilliseconds = defaultWaitMilliseconds,
                          std::int64_t outputLimit = defaultOutputLimit);
    // Kills and reaps a child that is still running.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts `program` with `arguments` (no shell, no splitting), standard
    // input closed. A program name without '/' is looked for in PATH only
    // (never in the working directory); one not found there does not start.
    // Whether it started is known after waitForStarted(). Waits for a
    // place among the tools that run at once (ProcessShare), and, when no
    // process is to be had while tools or threads of the run hold them, for
    // one of them. Raises U_ResourceShortage when the process has no
    // descriptor, memory or process left to start a child.
    void start(const QString& program, const QStringList& arguments);
    // Whether the child started (settled when start() returns); false when
    // it could not be started (no such program, not executable, empty
    // program name).
    bool waitForStarted();
    // Waits for the first bytes on standard output; false when none arrived
    // within the wait, the child ended without output, never started, or
    // wrote more than the cap.
    bool waitForFirstOutput();
    // Waits for the child's end; true when it has ended by itself (now or
    // earlier), so that exitCode() is its own. False when it never started,
    // or when it was still running after the wait or wrote more than the
    // cap: then it has been killed and reaped and its output dropped.
    bool waitForFinished();

    // Splits one command line into program and arguments by Qt's rules:
    // blanks separate words, double quotes group them ("" inside quotes is
    // one quote). Never fails; an empty or blank line gives no words.
    static QStringList splitCommand(const QString& command);

    bool started() const { return m_started; }
    // Why a child did not start (an errno value: ENOENT, EACCES...); 0 once
    // it started.
    int startError() const { return m_startError; }
    // The child ended by itself (normally or by a signal).
    bool finished() const { return m_finished; }
    // The child was killed because it did not end within the wait.
    bool timedOut() const { return m_timedOut; }
    // The child was killed because it wrote more than the cap.
    bool outputTooLarge() const { return m_tooLarge; }
    // The child was ended by a signal (it finished, but its output may stop
    // anywhere).
    bool endedBySignal() const { return m_endedBySignal; }
    // Anything else of the run (another tool, a thread of its own) held a
    // process beside this child since it started: its own children may have
    // found none where they would have found one in a run alone.
    bool crowded() const;
    // The exit code of a finished child; never 0 for one ended by a signal.
    int exitCode() const { return m_exitCode; }

    // What arrived on standard output (error) since the last read.
    QByteArray readStandardOutput();
    QByteArray readStandardError();

private:
    // Reads the child's output and watches for its end until `done` holds
    // or the wait runs out; true when `done` holds.
    template <typename Done>
    bool pump(Done done);
    void collect(int channel);
    void onEnded();
    void killAndReap();

    int m_wait;
    std::int64_t m_limit;
    // The running child (it leads a process group of its own, so that a
    // kill reaches whatever it started too).
    std::unique_ptr<SpawnedChild> m_process;
    QByteArray m_stdout;
    QByteArray m_stderr;
    std::int64_t m_stdoutTotal = 0;
    std::int64_t m_stderrTotal = 0;
    bool m_started = false;
    int m_startError = 0;
    ProcessShare::Tool m_tool;
    bool m_finished = false;
    bool m_timedOut = false;
    bool m_tooLarge = false;
    bool m_killed = false;
    bool m_endedBySignal = false;
    int m_exitCode = 0;
};

#pragma once
// One run of a child process (the identifier command or the diff tool) as
// its caller sees it through ChildProcess's waits, kept as a value: whether
// it started, got output in time and ended by itself, how it ended, and what
// it wrote. A run kept this way can be made on another thread and looked at
// later on the run's own, which logs it and takes its result as if the
// child had run just then.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <string>

struct ChildRun {
    bool started = false;
    // Why it did not start (an errno value), 0 when it started.
    int startError = 0;
    // waitForFirstOutput's answer.
    bool firstOutput = false;
    // What arrived when the wait for the first output gave up (read then;
    // empty when output came).
    QByteArray earlyOutput;
    QByteArray earlyErrors;
    // waitForFinished's answer (asked after the first-output wait).
    bool finished = false;
    bool outputTooLarge = false;
    bool endedBySignal = false;
    int exitCode = 0;
    // Other tools or threads of the run held processes beside it (its own
    // children may have found none where a run alone would have).
    bool crowded = false;
    // What arrived after the early reads, up to the child's end.
    QByteArray output;
    QByteArray errors;
};

// Starts `program` with `arguments` and waits for it as ChildProcess does
// (each wait bounded by `waitMilliseconds`): started, first output (what
// has come is read when it gave up), finished, the rest read. Safe to call
// from several threads at once. Raises U_ResourceShortage when the process
// has no descriptor or memory left to start a child.
ChildRun runChild(const QString& program, const QStringList& arguments, int waitMilliseconds);

// How a child that ended by itself ended, for a person: "exit status 2", or
// "ended by signal 9" ("ended by a signal" when its number is not known).
std::string howItEnded(const ChildRun& run);

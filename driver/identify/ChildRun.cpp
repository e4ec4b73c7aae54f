/*
 * Drives one ChildProcess through its waits in order (start, first output, end) and copies each
 * answer into a ChildRun.
 */
#include "driver/identify/ChildRun.h"

#include "driver/identify/ChildProcess.h"

ChildRun runChild(const QString& program, const QStringList& arguments, int waitMilliseconds)
{
    ChildRun run;
    ChildProcess child(waitMilliseconds);
    child.start(program, arguments);
    run.started = child.waitForStarted();
    run.startError = child.startError();
    run.firstOutput = child.waitForFirstOutput();
    // Each read takes what has arrived since the last read, so output that came before the
    // first-output wait gave up lands in the early fields. When output came in time, all of it
    // lands in output.
    if (!run.firstOutput) {
        run.earlyOutput = child.readStandardOutput();
        run.earlyErrors = child.readStandardError();
    }
    run.finished = child.waitForFinished();
    run.outputTooLarge = child.outputTooLarge();
    run.endedBySignal = child.endedBySignal();
    run.exitCode = child.exitCode();
    run.crowded = child.crowded();
    run.output = child.readStandardOutput();
    run.errors = child.readStandardError();
    return run;
}

std::string howItEnded(const ChildRun& run)
{
    if (!run.endedBySignal)
        return "exit status " + std::to_string(run.exitCode);
    // A signal end with code 0 has exitCode -1, so it takes the second text.
    return run.exitCode > 0 ? "ended by signal " + std::to_string(run.exitCode) : std::string("ended by a signal");
}

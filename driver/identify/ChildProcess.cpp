#include "driver/identify/ChildProcess.h"

#include "driver/identify/ProcessShare.h"
#include "platform/ResourceShortage.h"
#include "platform/SpawnedChild.h"
#include "platform/ToolOrphans.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>

#include <cerrno>
#include <string>
#include <vector>

namespace {

std::string localName(const QString& text)
{
    const QByteArray bytes = QFile::encodeName(text);
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

} // namespace

ChildProcess::ChildProcess(int waitMilliseconds, std::int64_t outputLimit)
    : m_wait(waitMilliseconds), m_limit(outputLimit), m_process(new SpawnedChild(waitMilliseconds))
{
}

ChildProcess::~ChildProcess()
{
    // The child's destructor kills and reaps one that still runs; then it
    // no longer counts among the run's processes. What the run adopted
    // from its tools and has ended is reaped with it, so that a long run
    // does not pile up zombies.
    m_process.reset();
    reapEndedToolOrphans();
    ProcessShare::instance().endTool(m_tool);
}

void ChildProcess::start(const QString& program, const QStringList& arguments)
{
    std::vector<std::string> words;
    words.reserve(static_cast<std::size_t>(arguments.size()));
    for (const QString& argument : arguments)
        words.push_back(localName(argument));
    const std::string name = localName(program);
    // What this tool leaves behind is to be found even once the run has no
    // descriptor free.
    keepToolOrphansInSight();
    int error = 0;
    m_started = ProcessShare::instance().startTool(
        [&](int& failure) {
            if (m_process->start(name, words, failure))
                return true;
            if (failure != EAGAIN)
                return false;
            // An orphan of an earlier tool that has ended still counts
            // until it is reaped.
            reapEndedToolOrphans();
            return m_process->start(name, words, failure);
        },
        m_tool, error);
    m_startError = m_started ? 0 : error;
    if (m_started)
        return;
    // No descriptor for the pipes, no memory or process for the child: the
    // run, not the tool, is short, and a tool taken as failed would be a
    // wrong answer (a file unidentified, rows not carried).
    failOnProcessShortage(error, "start", name);
}

bool ChildProcess::waitForStarted()
{
    // The start is over when start() returns: the program runs or could
    // not be run.
    return m_started;
}

bool ChildProcess::crowded() const
{
    return m_started && ProcessShare::instance().beside(m_tool);
}

bool ChildProcess::waitForFirstOutput()
{
    if (!m_started)
        return false;
    // Without its output channel the child can send nothing more.
    pump([this] {
        return m_stdoutTotal > 0 || m_tooLarge || m_killed || m_finished ||
               !m_process->channelOpen(SpawnedChild::Output);
    });
    return m_stdoutTotal > 0 && !m_tooLarge;
}

bool ChildProcess::waitForFinished()
{
    if (!m_started || m_killed)
        return false;
    if (!m_finished && !m_tooLarge)
        pump([this] { return m_finished || m_tooLarge; });
    if (m_tooLarge) {
        killAndReap();
        return false;
    }
    if (m_finished)
        return true;
    m_timedOut = true;
    killAndReap();
    return false;
}

QStringList ChildProcess::splitCommand(const QString& command)
{
    return QProcess::splitCommand(command);
}

QByteArray ChildProcess::readStandardOutput()
{
    QByteArray bytes;
    bytes.swap(m_stdout);
    return bytes;
}

QByteArray ChildProcess::readStandardError()
{
    QByteArray bytes;
    bytes.swap(m_stderr);
    return bytes;
}

template <typename Done>
bool ChildProcess::pump(Done done)
{
    QDeadlineTimer deadline(m_wait);
    while (!done()) {
        if (!m_process->running())
            return done();
        const qint64 left = deadline.remainingTime();
        if (left == 0)
            return false;
        const SpawnedChild::Events events = m_process->wait(left < 0 ? -1 : int(left));
        for (int channel : {SpawnedChild::Output, SpawnedChild::Error})
            if (events.readable[channel])
                collect(channel);
        if (events.ended && !m_tooLarge)
            onEnded();
    }
    return true;
}

void ChildProcess::collect(int channel)
{
    const bool out = channel == SpawnedChild::Output;
    std::int64_t& total = out ? m_stdoutTotal : m_stderrTotal;
    char piece[64 * 1024];
    while (!m_tooLarge) {
        const long got = m_process->read(static_cast<SpawnedChild::Channel>(channel), piece, sizeof piece);
        if (got <= 0)
            return;
        total += got;
        if (total > m_limit) {
            // More than we will ever use: stop the child now rather than keep
            // reading until the wait runs out.
            m_tooLarge = true;
            m_stdout.clear();
            m_stderr.clear();
            m_process->killGroupAndReap();
            return;
        }
        (out ? m_stdout : m_stderr).append(piece, int(got));
    }
}

void ChildProcess::onEnded()
{
    // What the child wrote before its end belongs to its output.
    collect(SpawnedChild::Output);
    collect(SpawnedChild::Error);
    if (m_killed || m_tooLarge)
        return;
    SpawnedChild::End end;
    if (!m_process->reap(end))
        return;
    m_finished = true;
    m_endedBySignal = end.bySignal;
    m_exitCode = end.code;
    if (end.bySignal && m_exitCode == 0)
        m_exitCode = -1;
}

void ChildProcess::killAndReap()
{
    m_killed = true;
    m_finished = false;
    m_stdout.clear();
    m_stderr.clear();
    // SIGKILL cannot be caught: the child ends at once and is reaped here.
    m_process->killGroupAndReap();
}

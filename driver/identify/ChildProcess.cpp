#include "driver/identify/ChildProcess.h"

#include "platform/FatalSignals.h"
#include "platform/ProcessGroup.h"

#include <QDeadlineTimer>

ChildProcess::ChildProcess(int waitMilliseconds, std::int64_t outputLimit)
    : m_wait(waitMilliseconds), m_limit(outputLimit)
{
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    // Qt reads the pipes inside its waits and signals each piece at once:
    // taking the pieces here keeps the cap exact and Qt's buffers small.
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput,
                     [this] { collect(QProcess::StandardOutput); });
    QObject::connect(&m_process, &QProcess::readyReadStandardError,
                     [this] { collect(QProcess::StandardError); });
    QObject::connect(&m_process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished),
                     [this](int code, QProcess::ExitStatus status) { onFinished(code, status); });
}

void ChildProcess::GroupProcess::setupChildProcess()
{
    becomeProcessGroupLeader();
    // The tool starts with the signal actions programs expect: SIGPIPE ends
    // it, as it would from a shell.
    restoreDefaultSignalsForChild();
}

ChildProcess::~ChildProcess()
{
    QObject::disconnect(&m_process, nullptr, nullptr, nullptr);
    if (m_process.state() != QProcess::NotRunning) {
        killProcessGroup(m_process.processId());
        m_process.kill();
        m_process.waitForFinished(-1);
    }
}

void ChildProcess::start(const QString& program, const QStringList& arguments)
{
    m_process.setStandardInputFile(QProcess::nullDevice());
    m_process.start(program, arguments, QIODevice::ReadOnly);
}

bool ChildProcess::waitForStarted()
{
    if (!m_started && m_process.state() != QProcess::NotRunning)
        m_started = m_process.waitForStarted(m_wait);
    return m_started;
}

bool ChildProcess::waitForFirstOutput()
{
    if (!m_started)
        return false;
    QDeadlineTimer deadline(m_wait);
    while (m_stdoutTotal == 0 && !m_tooLarge && m_process.state() == QProcess::Running) {
        const qint64 left = deadline.remainingTime();
        if (left <= 0 || !m_process.waitForReadyRead(int(left)))
            break;
    }
    return m_stdoutTotal > 0 && !m_tooLarge;
}

bool ChildProcess::waitForFinished()
{
    if (!m_started || m_killed)
        return false;
    if (!m_finished && !m_tooLarge && m_process.state() != QProcess::NotRunning)
        m_process.waitForFinished(m_wait);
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

void ChildProcess::collect(QProcess::ProcessChannel channel)
{
    const bool out = channel == QProcess::StandardOutput;
    const QByteArray piece = out ? m_process.readAllStandardOutput() : m_process.readAllStandardError();
    if (m_tooLarge || m_killed)
        return;
    std::int64_t& total = out ? m_stdoutTotal : m_stderrTotal;
    total += piece.size();
    if (total > m_limit) {
        // More than we will ever use: stop the child now rather than keep
        // reading until the wait runs out.
        m_tooLarge = true;
        m_stdout.clear();
        m_stderr.clear();
        killProcessGroup(m_process.processId());
        m_process.kill();
        return;
    }
    (out ? m_stdout : m_stderr).append(piece);
}

void ChildProcess::onFinished(int exitCode, QProcess::ExitStatus status)
{
    // Whatever is still in Qt's buffers belongs to the output.
    collect(QProcess::StandardOutput);
    collect(QProcess::StandardError);
    if (m_killed || m_tooLarge)
        return;
    m_finished = true;
    m_endedBySignal = status == QProcess::CrashExit;
    m_exitCode = exitCode;
    if (status == QProcess::CrashExit && m_exitCode == 0)
        m_exitCode = -1;
}

void ChildProcess::killAndReap()
{
    m_killed = true;
    m_finished = false;
    m_stdout.clear();
    m_stderr.clear();
    if (m_process.state() != QProcess::NotRunning) {
        killProcessGroup(m_process.processId());
        m_process.kill();
        // SIGKILL cannot be caught: the child ends at once and is reaped here.
        m_process.waitForFinished(-1);
    }
}

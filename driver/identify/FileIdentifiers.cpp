#include "driver/identify/FileIdentifiers.h"

#include "driver/identify/ChildRun.h"
#include "driver/identify/DigestBuffer.h"
#include "driver/identify/WorkAhead.h"
#include "driver/log/DriverLog.h"
#include "driver/identify/IdentifierText.h"
#include "driver/identify/MD5.h"
#include "core/U_RunStopped.h"
#include "platform/FileError.h"
#include "platform/RegularFile.h"
#include "platform/ResourceShortage.h"

#include <QFile>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <string>

namespace {

const QString kPathPlaceholder = QStringLiteral("%BF");

struct CommandLine {
    QString program;
    QStringList arguments;
};

// Splits the identifier command. A command that begins with a double quote
// has its program between the first pair of quotes (blanks allowed); every
// other quote only separates, and the rest is split at blanks. Otherwise
// the command is split at blanks and the first word is the program.
CommandLine splitIdentCommand(const QString& command)
{
    CommandLine line;
    QString rest;
    if (command.startsWith(QLatin1Char('"'))) {
        const QStringList parts = command.split(QLatin1Char('"'), Qt::SkipEmptyParts);
        if (!parts.isEmpty())
            line.program = parts.first();
        for (int i = 1; i < parts.size(); ++i)
            rest += parts[i] + QLatin1Char(' ');
        line.arguments = rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    } else {
        line.arguments = command.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (!line.arguments.isEmpty())
            line.program = line.arguments.takeFirst();
    }
    return line;
}

// Output bytes as text: Qt's 8-bit conversion (UTF-8).
QString outputText(const QByteArray& bytes)
{
    return QString::fromUtf8(bytes);
}

} // namespace

FileIdentifiers::FileIdentifiers(DriverLog& log, int waitMilliseconds)
    : m_log(log), m_waitMilliseconds(waitMilliseconds)
{
}

void FileIdentifiers::setIdentifierOption(const QString& identCommand, const QString& identTag)
{
    m_identCommand = identCommand;
    m_identTag = identTag;
}

void FileIdentifiers::seed(const QString& name, const QString& identifier)
{
    identCache[name] = identifier;
}

bool FileIdentifiers::identify(const QString& path, QString& identifier)
{
    bool identified = true;
    const auto found = identCache.find(path);
    if (found != identCache.end()) {
        identified = found->second.has_value();
        if (identified)
            identifier = *found->second;
    } else {
        // Entered before the work, so that a failure is remembered like a result.
        auto& entry = identCache[path];
        identified = workOut(path, identifier);
        if (identified)
            entry = identifier;
    }
    if (!identified)
        identifier = QStringLiteral("");
    return identified;
}

bool FileIdentifiers::workOut(const QString& path, QString& identifier)
{
    std::optional<Identification> work;
    if (m_ahead)
        work = m_ahead->takeIdentification(path);
    if (!work)
        work = workOutQuietly(path);
    if (m_ahead && failedBeside(*work)) {
        // Its own children may have found no process only because other
        // tools or threads of the run held them: alone it gets the room a
        // run that starts one tool at a time gives it, and only a failure
        // then counts.
        m_ahead->runAlone([&] {
            work = workOutQuietly(path);
            return work->identified;
        });
    }
    return report(*work, identifier);
}

bool FileIdentifiers::failedBeside(const Identification& work)
{
    // A command still running after its waits is not run again: it would
    // hold the run as long once more.
    return work.way == Identification::Way::command && !work.identified && work.run.started && work.run.finished &&
           work.run.crowded;
}

Identification FileIdentifiers::workOutQuietly(const QString& path) const
{
    Identification work;
    work.path = path;
    if (!m_identTag.isEmpty()) {
        work.way = Identification::Way::tag;
        work.identified = true;
        work.identifier = m_identTag;
    } else if (!m_identCommand.isEmpty()) {
        work.way = Identification::Way::command;
        byCommand(work);
    } else {
        work.way = Identification::Way::digest;
        byDigest(work);
    }
    return work;
}

bool FileIdentifiers::report(const Identification& work, QString& identifier)
{
    bool identified = true;
    switch (work.way) {
    case Identification::Way::tag:
        identifier = work.identifier;
        break;
    case Identification::Way::command:
        identified = reportCommand(work, identifier);
        break;
    case Identification::Way::digest:
        identified = reportDigest(work, identifier);
        break;
    }
    // The empty text (not null): what a file that cannot be identified is
    // stored with.
    if (!identified)
        identifier = QStringLiteral("");
    return identified;
}

QString FileIdentifiers::cachedIdentifier(const QString& key) const
{
    const auto found = identCache.find(key);
    if (found == identCache.end() || !found->second)
        return QString();
    return *found->second;
}

bool FileIdentifiers::hasEntry(const QString& key) const
{
    return identCache.find(key) != identCache.end();
}

void FileIdentifiers::byCommand(Identification& work) const
{
    CommandLine line = splitIdentCommand(m_identCommand);
    for (QString& argument : line.arguments)
        if (argument == kPathPlaceholder)
            argument = work.path;
    if (!m_identCommand.contains(kPathPlaceholder))
        line.arguments << work.path;
    work.program = line.program;
    work.arguments = line.arguments;
    work.run = runChild(line.program, line.arguments, m_waitMilliseconds);
    const ChildRun& run = work.run;
    if (run.started && run.finished && run.exitCode == 0) {
        work.identifier = identifierFromOutput(run.output);
        // An empty identifier would tell no two versions of the file apart.
        work.identified = !work.identifier.isEmpty();
    }
}

bool FileIdentifiers::reportCommand(const Identification& work, QString& identifier)
{
    const ChildRun& run = work.run;
    const QString joined = work.arguments.join(QLatin1Char(' '));
    m_log.logPairQString("Ident Process :", work.program);
    m_log.logPairQString("Ident args    :", joined);
    m_log.logPairQString("Running ident :", QStringLiteral("%1 %2").arg(work.program, joined));

    if (!run.started)
        m_log.log("ERROR : ident command failed to start");
    if (!run.firstOutput) {
        m_log.log("ERROR: ident command failed to wait for reading");
        m_log.logPairQString("stdout : ", outputText(run.earlyOutput));
        m_log.logPairQString("stderr : ", outputText(run.earlyErrors));
    }
    if (!run.started) {
        // Nothing ran, so nothing identifies the file; and as the command is
        // the same for every file, none would be identified: taken as
        // "unchanged", every edited file would keep its rows at stale lines,
        // and new files would be stored with identifiers no run can compare.
        m_log.logPairQString("Ident : ", QString());
        throw U_RunStopped("start", QFile::encodeName(work.program).toStdString(), fileErrorText(run.startError));
    }
    if (!run.finished) {
        m_log.log(run.outputTooLarge ? "ERROR : ident command output too large"
                                     : "ERROR : ident command failed to finish");
        noteCommandFailed(work, run.outputTooLarge ? "output too large" : "still running after its waits");
        return false;
    }
    if (run.exitCode != 0) {
        m_log.logPairQString("stdout : ", outputText(run.output));
        m_log.logPairQString("stderr : ", outputText(run.errors));
        noteCommandFailed(work, howItEnded(run));
        return false;
    }
    identifier = work.identifier;
    m_log.logPairQString("Ident : ", identifier);
    if (!work.identified)
        noteCommandFailed(work, run.output.isEmpty() && run.earlyOutput.isEmpty() ? "exit status 0, no output"
                                                                                  : "exit status 0, blank output");
    return work.identified;
}

void FileIdentifiers::noteCommandFailed(const Identification& work, const std::string& outcome)
{
    m_unidentified[work.path] = "Identifier command '" + QFile::encodeName(work.program).toStdString() +
                                "' gave no identifier for '" + QFile::encodeName(work.path).toStdString() + "' (" +
                                outcome + ")";
}

std::string FileIdentifiers::whyUnidentified(const QString& path) const
{
    const auto found = m_unidentified.find(path);
    return found == m_unidentified.end() ? std::string() : found->second;
}

void FileIdentifiers::byDigest(Identification& work) const
{
    // Only a regular file is digested: a FIFO would block the run and a
    // device such as /dev/zero never ends.
    int descriptor = -1;
    int error = 0;
    const QByteArray local = QFile::encodeName(work.path);
    bool read = openRegularFile(std::string(local.constData(), static_cast<std::size_t>(local.size())), descriptor, error);
    work.openFailed = descriptor < 0;
    // The file is read straight from its descriptor: a run digests every
    // reported file, and a buffered device cost more calls per file than
    // the reads themselves. A read that fails leaves the file unidentified:
    // a digest of part of it would look like a change.
    MD5 md5;
    unsigned char* const piece = digestBuffer();
    for (std::uint64_t offset = 0; read;) {
        std::size_t got = 0;
        read = readAt(descriptor, offset, piece, kDigestBufferSize, got, error);
        if (read && got != 0)
            md5.update(piece, static_cast<unsigned int>(got));
        if (got < kDigestBufferSize)
            break;
        offset += got;
    }
    closeDescriptor(descriptor);
    if (!read) {
        work.error = error;
        work.shortage = isResourceShortage(error);
        return;
    }
    md5.finalize();
    const std::unique_ptr<char[]> hex(md5.hex_digest());
    work.identifier = QString::fromLatin1(hex.get());
    work.identified = true;
}

bool FileIdentifiers::reportDigest(const Identification& work, QString& identifier)
{
    if (!work.identified) {
        // Short of descriptors or memory, the process cannot tell whether
        // the file changed: the run ends rather than store it as unknown.
        const std::string local = QFile::encodeName(work.path).toStdString();
        failOnResourceShortage(work.error, work.openFailed ? "open" : "read", local);
        m_log.logPairQString("Error :", QStringLiteral("unable to generate hash for %1").arg(work.path));
        m_unidentified[work.path] = "Cannot read '" + local + "' for its MD5 (" + fileErrorText(work.error) + ")";
        return false;
    }
    identifier = work.identifier;
    if (m_log.mode() != logNone)
        m_log.logPairQString("Hash : ", identifier + QLatin1Char(' ') + work.path);
    return true;
}

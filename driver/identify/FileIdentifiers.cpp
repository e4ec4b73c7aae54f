#include "driver/identify/FileIdentifiers.h"

#include "driver/identify/ChildProcess.h"
#include "driver/log/DriverLog.h"
#include "driver/identify/IdentifierText.h"
#include "driver/identify/MD5.h"
#include "platform/RegularFile.h"
#include "platform/ResourceShortage.h"

#include <QFile>
#include <QStringList>

#include <cstdint>
#include <memory>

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

// Files are digested in pieces of this size, through one buffer kept for
// the thread (a fresh one for each of thousands of files cost more than
// reading them).
constexpr std::size_t kDigestPiece = 128 * 1024;

unsigned char* digestPiece()
{
    thread_local const std::unique_ptr<unsigned char[]> piece(new unsigned char[kDigestPiece]);
    return piece.get();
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
    bool identified = true;
    if (!m_identTag.isEmpty())
        identifier = m_identTag;
    else if (!m_identCommand.isEmpty())
        identified = byCommand(path, identifier);
    else
        identified = byDigest(path, identifier);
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

bool FileIdentifiers::byCommand(const QString& path, QString& identifier)
{
    CommandLine line = splitIdentCommand(m_identCommand);
    for (QString& argument : line.arguments)
        if (argument == kPathPlaceholder)
            argument = path;
    if (!m_identCommand.contains(kPathPlaceholder))
        line.arguments << path;

    ChildProcess child(m_waitMilliseconds);
    child.start(line.program, line.arguments);
    const QString joined = line.arguments.join(QLatin1Char(' '));
    m_log.logPairQString("Ident Process :", line.program);
    m_log.logPairQString("Ident args    :", joined);
    m_log.logPairQString("Running ident :", QStringLiteral("%1 %2").arg(line.program, joined));

    const bool started = child.waitForStarted();
    if (!started)
        m_log.log("ERROR : ident command failed to start");
    if (!child.waitForFirstOutput()) {
        m_log.log("ERROR: ident command failed to wait for reading");
        m_log.logPairQString("stdout : ", outputText(child.readStandardOutput()));
        m_log.logPairQString("stderr : ", outputText(child.readStandardError()));
    }
    if (!started) {
        // Nothing ran, so nothing identifies the file.
        m_log.logPairQString("Ident : ", QString());
        return false;
    }
    if (!child.waitForFinished()) {
        m_log.log(child.outputTooLarge() ? "ERROR : ident command output too large"
                                         : "ERROR : ident command failed to finish");
        return false;
    }
    if (child.exitCode() != 0) {
        m_log.logPairQString("stdout : ", outputText(child.readStandardOutput()));
        m_log.logPairQString("stderr : ", outputText(child.readStandardError()));
        return false;
    }
    identifier = identifierFromOutput(child.readStandardOutput());
    m_log.logPairQString("Ident : ", identifier);
    // An empty identifier would tell no two versions of the file apart.
    return !identifier.isEmpty();
}

bool FileIdentifiers::byDigest(const QString& path, QString& identifier)
{
    // Only a regular file is digested: a FIFO would block the run and a
    // device such as /dev/zero never ends.
    int descriptor = -1;
    int error = 0;
    const QByteArray local = QFile::encodeName(path);
    bool read = openRegularFile(std::string(local.constData(), static_cast<std::size_t>(local.size())), descriptor, error);
    // The file is read straight from its descriptor: a run digests every
    // reported file, and a buffered device cost more calls per file than
    // the reads themselves. A read that fails leaves the file unidentified:
    // a digest of part of it would look like a change.
    MD5 md5;
    unsigned char* const piece = digestPiece();
    for (std::uint64_t offset = 0; read;) {
        std::size_t got = 0;
        read = readAt(descriptor, offset, piece, kDigestPiece, got, error);
        if (read && got != 0)
            md5.update(piece, static_cast<unsigned int>(got));
        if (got < kDigestPiece)
            break;
        offset += got;
    }
    closeDescriptor(descriptor);
    if (!read) {
        // Short of descriptors or memory, the process cannot tell whether
        // the file changed: the run ends rather than store it as unknown.
        failOnResourceShortage(error, descriptor < 0 ? "open" : "read", local.toStdString());
        m_log.logPairQString("Error :", QStringLiteral("unable to generate hash for %1").arg(path));
        return false;
    }
    md5.finalize();
    const std::unique_ptr<char[]> hex(md5.hex_digest());
    identifier = QString::fromLatin1(hex.get());
    m_log.logPairQString("Hash : ", QStringLiteral("%1 %2").arg(identifier, path));
    return true;
}

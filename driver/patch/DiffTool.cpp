#include "driver/patch/DiffTool.h"
#include "driver/text/ForwardSlashes.h"

#include "driver/identify/ChildProcess.h"
#include "driver/identify/ChildRun.h"
#include "driver/identify/WorkAhead.h"
#include "driver/patch/DiffPlaceholders.h"
#include "driver/log/DriverLog.h"
#include "driver/identify/FileIdentifiers.h"
#include "driver/patch/PatchHandler.h"
#include "driver/patch/PatchParser.h"
#include "platform/FileError.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <optional>


namespace {

std::string localBytes(const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

// A line of the tool's output that is a change command: not empty, none of
// the content and separator characters of normal diff, a number first.
bool isCommandLine(const QString& line)
{
    return !line.isEmpty() && !line.contains(QLatin1Char('<')) && !line.contains(QLatin1Char('>')) &&
           !line.contains(QLatin1Char('-')) && line[0].isNumber();
}

// A line of the normal diff notation's change commands: a line or range,
// the command letter, a line or range ("5a6,8", "3,4d2", "5c5"; blanks
// around the parts allowed).
bool isChangeCommand(const QString& line)
{
    static const QRegularExpression command(
        QStringLiteral("^[0-9]+( *,[ ,]*[0-9]+)? *[acd]+ *[0-9]+( *,[ ,]*[0-9]+)?$"));
    return command.match(line).hasMatch();
}

// The tool ended by itself and failed: killed by a signal, or a non-zero
// exit with nothing on its standard output (a tool that found differences
// exits non-zero with its patch). One still running after its waits is not
// counted: run again, it would hold the run as long once more.
bool endedFailing(const ChildRun& child)
{
    return child.started && child.finished &&
           (child.endedBySignal || (child.exitCode != 0 && child.earlyOutput.isEmpty() && child.output.isEmpty()));
}

} // namespace

DiffTool::DiffTool(DriverLog& log, const FileIdentifiers& identifiers, PatchHandler& patchHandler,
                   int waitMilliseconds)
    : m_log(log), m_identifiers(identifiers), m_patchHandler(patchHandler), m_waitMilliseconds(waitMilliseconds)
{
}

void DiffTool::setCommand(const QString& rootPath, const QString& diffCommand)
{
    m_rootPath = rootPath;
    useForwardSlashes(m_rootPath);
    m_diffCommand = diffCommand;
}

bool DiffTool::getFilePatch(const std::string& name, U_RefPtr<FilePatch>& patch)
{
    return cachedPatch(name, nullptr, patch, nullptr);
}

bool DiffTool::getFilePatch(const std::string& name, const StoredFile& stored, U_RefPtr<FilePatch>& patch)
{
    return cachedPatch(name, &stored, patch, nullptr);
}

bool DiffTool::getFilePatch(const std::string& name, const StoredFile& stored, U_RefPtr<FilePatch>& patch,
                            NoPatch& why)
{
    return cachedPatch(name, &stored, patch, &why);
}

bool DiffTool::cachedPatch(const std::string& name, const StoredFile* stored, U_RefPtr<FilePatch>& patch,
                           NoPatch* why)
{
    const auto found = m_filePatches.find(name);
    if (found != m_filePatches.end()) {
        patch = found->second;
        const auto reason = m_noPatches.find(name);
        if (why && !patch && reason != m_noPatches.end())
            *why = reason->second;
        return bool(patch);
    }
    NoPatch reason;
    if (!makePatch(name, stored, patch, reason))
        m_noPatches.emplace(name, reason);
    m_filePatches.emplace(name, patch);
    if (why && !patch)
        *why = reason;
    return bool(patch);
}

bool DiffTool::generatePatch(const std::string& name, U_RefPtr<FilePatch>& patch)
{
    return generatePatch(name, nullptr, patch);
}

bool DiffTool::generatePatch(const std::string& name, const StoredFile* stored, U_RefPtr<FilePatch>& patch)
{
    NoPatch why;
    return makePatch(name, stored, patch, why);
}

DiffTool::Command DiffTool::commandFor(const std::string& name, const StoredFile* stored) const
{
    Command command;
    const QString path = QString::fromLocal8Bit(name.data(), int(name.size()));
    command.placeholders = diffPlaceholders(m_rootPath, path);
    const QString& key = command.placeholders.identKey;
    QString identifier;
    if (!stored) {
        command.identifierFound = m_identifiers.hasEntry(key);
        identifier = m_identifiers.cachedIdentifier(key);
    } else if (key == stored->name) {
        command.identifierFound = true;
        identifier = stored->identifier;
    } else if (key == path) {
        command.identifierFound = true;
        identifier = stored->current;
    }
    command.placeholders.values[DiffPlaceholders::identifier] = identifier;

    // Split first, then substitute inside each word: a value is one literal
    // part of its word, whatever quotes, blanks or placeholders it holds.
    command.arguments = ChildProcess::splitCommand(m_diffCommand);
    for (QString& word : command.arguments)
        word = substitutePlaceholders(word, command.placeholders, false);
    if (!command.arguments.isEmpty())
        command.program = command.arguments.takeFirst();
    return command;
}

bool DiffTool::makePatch(const std::string& name, const StoredFile* stored, U_RefPtr<FilePatch>& patch, NoPatch& why)
{
    patch.reset();
    m_patchHandler.addFile(name);
    const Command command = commandFor(name, stored);
    const DiffPlaceholders& placeholders = command.placeholders;
    if (m_log.mode() != logNone) {
        m_log.logPairQString("ROOTCHECK", QStringLiteral("%1 : %2").arg(m_rootPath, QString::fromLocal8Bit(name.data(), int(name.size()))));

        m_log.logPairQString("INFO : Looking for ident for ", placeholders.identKey);
        if (command.identifierFound) {
            m_log.logPairQString("INFO : Ident found ", placeholders.values[DiffPlaceholders::identifier]);
        } else {
            m_log.log("Warning : Ident not found ");
        }

        for (int i = 0; i < DiffPlaceholders::count; ++i)
            m_log.logPairQString(localBytes(DiffPlaceholders::names()[i]), placeholders.values[i]);
        m_log.logPairQString("diff", substitutePlaceholders(m_diffCommand, placeholders, true));
    }
    if (m_diffCommand.isEmpty()) {
        // No tool to run ("-sdt="): no patch, and the caller says so where
        // rows are lost.
        why.outcome = "empty command";
        m_patchHandler.removeFile(name);
        return false;
    }

    const QByteArray program = QFile::encodeName(command.program);
    why.program.assign(program.constData(), std::size_t(program.size()));

    // A run made ahead for the file serves when it ran this very command.
    std::optional<ChildRun> ranAhead;
    if (m_ahead && stored) {
        std::optional<WorkAhead::ToolRun> ahead = m_ahead->takeToolRun(name);
        if (ahead && ahead->ran && ahead->program == command.program && ahead->arguments == command.arguments)
            ranAhead = std::move(ahead->run);
    }
    ChildRun child = ranAhead ? std::move(*ranAhead) : runChild(command.program, command.arguments, m_waitMilliseconds);
    if (m_ahead && child.crowded && endedFailing(child)) {
        // Its own children may have found no process only because other
        // tools or threads of the run held them: alone it gets the room a
        // run that starts one tool at a time gives it, and only a failure
        // then counts.
        m_ahead->runAlone([&] {
            child = runChild(command.program, command.arguments, m_waitMilliseconds);
            return !endedFailing(child);
        });
    }
    if (!child.started)
        m_log.log("ERROR : diffwrapper failed to start");
    const std::string exitStatus = "exit status " + std::to_string(child.exitCode);
    const auto fail = [&](const std::string& outcome) {
        why.outcome = outcome;
        m_patchHandler.removeFile(name);
        return false;
    };
    const auto failUnfinished = [&] {
        m_log.log(child.outputTooLarge ? "ERROR : diffwrapper output too large"
                                       : "ERROR : diffwrapper failed to finish");
        return fail(child.outputTooLarge ? "output too large" : "still running after its waits");
    };
    if (!child.firstOutput) {
        if (child.finished) {
            // Silent and failed; silent with exit code 0 means no differences.
            if (child.exitCode != 0) {
                m_log.logPairInt("exitcode : ", child.exitCode);
                m_log.logPairQString("stdout : ", QString::fromLocal8Bit(child.earlyOutput + child.output));
                m_log.logPairQString("stderr : ", QString::fromLocal8Bit(child.earlyErrors + child.errors));
                return fail(howItEnded(child));
            }
        } else if (child.started) {
            return failUnfinished();
        }
    }
    if (!child.started) {
        why.notStarted = true;
        why.reason = fileErrorText(child.startError);
        return fail(std::string());
    }
    if (!child.finished)
        return failUnfinished();
    if (child.endedBySignal) {
        // Its output may stop anywhere: a cut patch would move rows to
        // wrong lines.
        m_log.log("ERROR : diffwrapper ended by a signal");
        return fail(howItEnded(child));
    }
    const QString output = QString::fromLocal8Bit(child.earlyOutput + child.output);
    const QString errors = QString::fromLocal8Bit(child.earlyErrors + child.errors);
    m_log.logPairQString("stdout : ", QString());

    // Each accepted command goes into the file's line patch as it is read.
    const U_RefPtr<FilePatch> built(new FilePatch(name));
    bool heldCommand = false;
    if (output.isEmpty()) {
        m_patchHandler.addPatch(name, std::string());
        m_log.logPairQString("stdout : ", QStringLiteral("**** NO DIFFERENCES FOUND ****"));
    } else {
        QStringList lines = output.split(QLatin1Char('\n'));
        if (output.endsWith(QLatin1Char('\n')))
            lines.removeLast();
        for (const QString& rawLine : lines) {
            const QString line = rawLine.trimmed();
            m_log.logPairQString(std::string(), line);
            if (!isCommandLine(line))
                continue;
            heldCommand = heldCommand || isChangeCommand(line);
            const std::string command = localBytes(line);
            PatchParser::applyCommand(built, command);
            m_patchHandler.addPatch(name, command);
        }
    }
    m_log.logPairQString("stderr : ", errors);
    if (!output.isEmpty() && !heldCommand) {
        // Only empty output means "no differences": output of another form
        // (a unified diff, a message) would map every line to itself.
        m_log.log("ERROR : diffwrapper output held no change command");
        return fail(exitStatus + ", no change command in its output");
    }
    // The patch is known by the name as a "File: " line of the patch text
    // reads it back (one line, trailing blanks cut); a name that does not
    // read back whole finds no patch, although the tool ran.
    if (name.empty() || name.back() == ' ' || name.find('\n') != std::string::npos) {
        why.outcome = exitStatus + ", a file name ending in a blank or holding a line break";
        return false;
    }
    patch = built;
    return true;
}

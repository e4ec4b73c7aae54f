#pragma once
// File identifiers: a fixed tag, the output of a user command run for the
// file, or the MD5 digest of its contents. Each path is identified at most
// once per run; the cache is seeded with the stored names and identifiers
// of the baseline.

#include "driver/identify/Identification.h"

#include <QHashFunctions>
#include <QString>

#include <optional>
#include <string>
#include <unordered_map>

class DriverLog;
class WorkAhead;

class FileIdentifiers {
public:
    // `waitMilliseconds` bounds each wait on an identifier command (its start,
    // its first output, its end).
    explicit FileIdentifiers(DriverLog& log, int waitMilliseconds = 30000);

    // The value of option `ident` (a command, or "::" and a tag) and the tag.
    void setIdentifierOption(const QString& identCommand, const QString& identTag);
    // Records a stored name with its stored identifier (a known identifier).
    void seed(const QString& name, const QString& identifier);

    // Sets `identifier` to the identifier of the file at `path` ('/'
    // separators), worked out on the first request and cached. False, with
    // `identifier` the empty text, when the file could not be identified
    // (the command failed, did not start or finish, printed nothing; the
    // file is missing or unreadable): logged when it was worked out, not
    // again from the cache. The caller treats that as "unknown", never as a
    // change; why is kept for whyUnidentified. An identifier command that
    // cannot be started at all (not found, not executable, a directory, its
    // interpreter missing) raises U_RunStopped ("Cannot start '<program>':
    // <reason> - nothing was stored."): it would leave every file unknown.
    // A digest whose file cannot be opened or read for a shortage of
    // descriptors or memory raises U_ResourceShortage (the run ends,
    // nothing stored). Never throws for what a tool that ran did.
    bool identify(const QString& path, QString& identifier);
    // The identifier of the file at `path` worked out now, by the tag, the
    // command or the digest, without the cache: for a caller that keeps
    // each file's identifier itself. Fails as identify does.
    // An identification expected from `ahead` is taken from it instead of
    // being worked out again. A command that failed while others of the run
    // ran beside it is run again alone (WorkAhead::runAlone) before its
    // failure counts.
    bool workOut(const QString& path, QString& identifier);
    // The work of workOut without its log and its failures: safe to call
    // from several threads at once while the run goes on. Raises
    // U_ResourceShortage when an identifier command cannot be started for
    // want of descriptors or memory, and std::bad_alloc.
    Identification workOutQuietly(const QString& path) const;
    // Logs `work` as workOut does and sets `identifier`; fails as workOut.
    bool report(const Identification& work, QString& identifier);
    // Files are identified by the identifier command (a child each).
    bool runsCommand() const { return m_identTag.isEmpty() && !m_identCommand.isEmpty(); }
    // Where workOut looks first (none: nowhere); `ahead` must outlive its use.
    void setWorkAhead(WorkAhead* ahead) { m_ahead = ahead; }

    // Why the file at `path` was found without an identifier in this run,
    // for a person: "Identifier command '<program>' gave no identifier for
    // '<path>' (<how it ended>)" or "Cannot read '<path>' for its MD5
    // (<the system's reason>)". Empty when it has one or was not worked out.
    std::string whyUnidentified(const QString& path) const;

    // The identifier cached under exactly `key` (letter case counts), or the
    // empty text when there is none or identification failed.
    QString cachedIdentifier(const QString& key) const;
    // The cache holds `key` (seeded, identified, or failed).
    bool hasEntry(const QString& key) const;

private:
    // `work` is a command that ran, ended by itself and gave no identifier
    // while other tools or threads of the run held processes beside it.
    static bool failedBeside(const Identification& work);
    void byCommand(Identification& work) const;
    void byDigest(Identification& work) const;
    bool reportCommand(const Identification& work, QString& identifier);
    bool reportDigest(const Identification& work, QString& identifier);
    // Keeps why the command of `work` gave no identifier ("exit status 2").
    void noteCommandFailed(const Identification& work, const std::string& outcome);

    DriverLog& m_log;
    int m_waitMilliseconds;
    QString m_identCommand;
    QString m_identTag;
    // Path to identifier (none: identification failed), seeded with the
    // stored names and identifiers.
    // Hashed: a run looks up every file it meets, tens of thousands of
    // paths that share long directory prefixes.
    std::unordered_map<QString, std::optional<QString>> identCache;
    WorkAhead* m_ahead = nullptr;
    // Path to why it has no identifier (whyUnidentified); few entries.
    std::unordered_map<QString, std::string> m_unidentified;
};

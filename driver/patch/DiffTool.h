#pragma once
// The diff tool: run once per file whose identifier changed, its change
// commands (normal diff notation on standard output) become the file's line
// patch. Each file's result, failure included, is cached for the run.

#include "core/U_Ref.h"
#include "driver/patch/DiffPlaceholders.h"
#include "driver/patch/FilePatch.h"
#include "driver/patch/Patch.h"

#include <QString>
#include <QStringList>

#include <map>
#include <string>

class DriverLog;
class FileIdentifiers;
class PatchHandler;
class WorkAhead;

class DiffTool {
public:
    // `identifiers` gives the stored identifier for "%BT"; `waitMilliseconds`
    // bounds each wait on the tool (start, first output, end).
    DiffTool(DriverLog& log, const FileIdentifiers& identifiers, PatchHandler& patchHandler,
             int waitMilliseconds = 30000);

    // The source path (ROOTPATH) and the diff command with its placeholders.
    void setCommand(const QString& rootPath, const QString& diffCommand);

    // Sets `patch` to the line patch of the file `name` (local 8-bit, '/'
    // separators): the cached result, or the diff step's result, cached.
    // False, with `patch` null, when no patch can be made: the tool failed
    // (did not start, was still running after its waits, printed nothing and
    // exited non-zero, printed output that holds not one change command),
    // the command is empty, or the tool's output names the file otherwise
    // (a name ending in blanks). The diff step logs what it did; a cached
    // failure is not logged again. Never throws for a tool's behaviour.
    bool getFilePatch(const std::string& name, U_RefPtr<FilePatch>& patch);
    // A stored file as a run knows it: its stored name and identifier, and
    // the identifier just worked out for its path.
    struct StoredFile {
        const QString& name;
        const QString& identifier;
        const QString& current;
    };
    // getFilePatch(name, patch) for a run that keeps the identifiers itself:
    // "%BT" is found when the file's key (the path, "$ROOTPATH" in place of
    // the source path) is the stored name (the stored identifier) or else
    // the path itself (the identifier just worked out).
    bool getFilePatch(const std::string& name, const StoredFile& stored, U_RefPtr<FilePatch>& patch);
    // Why a file has no patch, for a caller that must not lose silently what
    // the patch would have carried. With an empty command (no tool to run)
    // the program is empty and the outcome "empty command".
    struct NoPatch {
        // The program as the command names it (local 8-bit).
        std::string program;
        // It could not be started (no such program, not executable): the
        // system's reason.
        bool notStarted = false;
        std::string reason;
        // Or it ran and gave none: how it ended ("exit status 2", "ended by
        // signal 9", "still running after its waits", ...).
        std::string outcome;
    };
    // As above, and on failure says why in `why` (a cached failure too).
    bool getFilePatch(const std::string& name, const StoredFile& stored, U_RefPtr<FilePatch>& patch, NoPatch& why);
    // The diff step itself (uncached), in the same way; "%BT" looked up in
    // the identifier cache, or found as above from `stored` when it is given.
    bool generatePatch(const std::string& name, U_RefPtr<FilePatch>& patch);
    bool generatePatch(const std::string& name, const StoredFile* stored, U_RefPtr<FilePatch>& patch);

    // The tool's command for the file `name` as generatePatch runs it, with
    // its placeholders' values ("%BT" found as generatePatch finds it).
    // Reads only what setCommand set when `stored` is given: safe then to
    // call from several threads at once while the run goes on.
    struct Command {
        DiffPlaceholders placeholders;
        // "%BT" has a value (it may be empty).
        bool identifierFound = false;
        QString program;
        QStringList arguments;
    };
    Command commandFor(const std::string& name, const StoredFile* stored) const;
    // The tool's command is set (else it never runs).
    bool hasCommand() const { return !m_diffCommand.isEmpty(); }
    int waitMilliseconds() const { return m_waitMilliseconds; }
    // Where generatePatch for a stored file looks for a run made ahead
    // before it runs the tool (none: nowhere); `ahead` must outlive its use.
    void setWorkAhead(WorkAhead* ahead) { m_ahead = ahead; }

private:
    bool cachedPatch(const std::string& name, const StoredFile* stored, U_RefPtr<FilePatch>& patch, NoPatch* why);
    bool makePatch(const std::string& name, const StoredFile* stored, U_RefPtr<FilePatch>& patch, NoPatch& why);

    DriverLog& m_log;
    const FileIdentifiers& m_identifiers;
    PatchHandler& m_patchHandler;
    int m_waitMilliseconds;
    QString m_rootPath;
    QString m_diffCommand;
    WorkAhead* m_ahead = nullptr;
    U_RefPtr<Patch> m_loadedPatch;
    std::map<std::string, U_RefPtr<FilePatch>> m_filePatches;
    // Why each file cached without a patch has none.
    std::map<std::string, NoPatch> m_noPatches;
};

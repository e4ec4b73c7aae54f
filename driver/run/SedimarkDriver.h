#pragma once
// The driver: the one object of a sedimark process. Its run takes the parsed
// command line and the source files and generates the baseline: settings,
// log, database, one import per source file (and the cross-module file),
// the optional write-back of suppressions into the diagnostics files, and
// the commit. The services it composes (log, settings, file identifiers,
// diff tool, patch handler) each live in their own class; the members below
// of the same names are thin entries to them.

#include "config/commandline/C_OrphanFileHandler.h"
#include "config/frame/QL_App.h"
#include "config/files/U_Filename.h"
#include "core/U_Ref.h"
#include "driver/run/BaselineImport.h"
#include "driver/patch/DiffTool.h"
#include "driver/log/DriverLog.h"
#include "driver/run/DriverSettings.h"
#include "driver/identify/FileIdentifiers.h"
#include "driver/patch/FilePatch.h"
#include "driver/patch/PatchHandler.h"

#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class BaselineDatabase;
class U_RunStopped;
class SuppressionWriteBack;
class WorkAhead;
class C_CmdArgs;
class QCoreApplication;

class SedimarkDriver {
public:
    // `waitMilliseconds` bounds each wait on the identifier command and the
    // diff tool, and the wait for each diagnostics file's lock.
    explicit SedimarkDriver(int waitMilliseconds = 30000);
    // Does not close the log (endToolsAndCloseLog does, at the end of a run).
    virtual ~SedimarkDriver();
    SedimarkDriver(const SedimarkDriver&) = delete;
    SedimarkDriver& operator=(const SedimarkDriver&) = delete;

    // The driver's own (never filled) handler of source files.
    virtual C_OrphanFileHandler& orphanHandler() { return orphanFiles; }

    // The run: returns the exit status: 0 after a completed run and for
    // `version` and `help`, 1 without source files (after the usage text),
    // 18 when the database cannot be opened, its transaction cannot be
    // started or the commit fails (one line on standard error; nothing of the
    // run is kept), and 18 when a staged write-back block could not be
    // applied after the commit (one line per file on standard error). From
    // just before the commit on, the signals that would end the run are
    // held: a run that reached its commit applies every block. Errors of the
    // staging leave as exceptions, uncommitted. A shortage of descriptors or
    // memory met opening or reading a file the run needs (a diagnostics
    // file, a file to digest, a ".hoc" file or its directory, the staging
    // file) gives 18 with its one line on standard error (and in the log),
    // uncommitted, no staged block applied; so do an identifier command
    // that cannot be started and a diff tool that cannot be started for a
    // changed file with active rows. A changed file whose active rows the
    // diff tool gave no patch for, and a stored file with active rows that
    // could not be identified, are named on standard error once the run is
    // stored (one line each, in the order of the files, status 0).
    int run(U_RefPtr<C_CmdArgs> args, C_OrphanFileHandler& files);
    // Prints the usage text (banner first) to standard error.
    void usage();

    // Imports one source file (see BaselineImport); with the write-back on,
    // its block is staged in `writeBack` (see SuppressionWriteBack).
    void importErrFile(BaselineImport& import, const U_Filename& file, const std::string& outputDirectory,
                       SuppressionWriteBack* writeBack, bool crossModule);
    // The file's identifier, "" when it cannot be identified. Raises
    // U_RunStopped when the identifier command cannot be started.
    QString getIdent(const QString& path);
    // The file's line patch from the diff tool; none when the tool failed.
    U_RefPtr<FilePatch> getFilePatch(const std::string& name);
    // The diff step itself, uncached; none when no patch can be made.
    U_RefPtr<FilePatch> generatePatch(const std::string& name);

    void log(const char* text) { m_log.log(text); }
    void logPair(const std::string& prefix, const std::string& value) { m_log.logPair(prefix, value); }
    void logPairQString(const std::string& prefix, const QString& value) { m_log.logPairQString(prefix, value); }
    // The run's end: ends what its tools left in its session (those in a
    // session of their own are left alone), names in the log, once each,
    // those that refuse the signal (they are not waited for), then closes
    // the log.
    void endToolsAndCloseLog();
    void showProgress(std::int32_t total, std::int32_t done) { m_log.showProgress(total, done); }

    // The bound of each wait on a tool.
    int waitMilliseconds() const { return m_waitMilliseconds; }

    // Set by runSedimark.
    QCoreApplication* coreApplication = nullptr;
    U_RefPtr<QL_App> frame;

private:
    // The files of a run after the settings: import each (and write back),
    // then the cross-module file; stops once `database` is broken.
    void importFiles(BaselineImport& import, const BaselineDatabase& database, const C_OrphanFileHandler& files,
                     SuppressionWriteBack* writeBack);
    struct FileAhead;
    // Reads `file`'s diagnostics file ahead of its import, staging its
    // records in a block of `writeBack` (when there is one) sealed until
    // its turn, where it is ended (or given up with a read that failed).
    FileAhead readAhead(BaselineImport& import, const U_Filename& file, const std::string& outputDirectory,
                        WorkAhead& ahead, SuppressionWriteBack* writeBack);
    // The merge mode after the database step: the output directories of
    // the files (and of the cross-module file) searched for ".hoc" files,
    // the stored files re-identified and the ".hoc" files merged.
    void mergeHocBaselines(BaselineDatabase& database, FileTable& fileTable, const C_OrphanFileHandler& files);
    // Closes the log, writes `text` on standard error and gives status 18.
    int endWithError(const QString& text);
    int endWithError(const std::string& text);
    // Ends a run that stopped before its commit (a shortage, a diff tool
    // that cannot be started): logs why and ends as endWithError with its
    // line.
    int endStoppedRun(const U_RunStopped& stopped);

    C_OrphanFileHandler orphanFiles;
    std::map<std::string, std::string> filenameReplacements;
    U_RefPtr<C_CmdArgs> cmdArgs;
    DriverLog m_log;
    int m_waitMilliseconds;
    // The orphans the log has named as refusing the signal.
    std::set<int> m_namedRefusing;
    DriverSettings m_settings;
    PatchHandler m_patchHandler;
    FileIdentifiers m_identifiers;
    DiffTool m_diffTool;
    // The lines for standard error once the run is stored (RunContext).
    std::vector<std::string> m_uncarried;
    // The file named by `crossmoduleanalysisfile`; unset when none was given.
    U_Filename m_crossModuleFile;
};

// The banner: two lines, each ending with a newline.
const char* sedimarkBanner();

// The program around the driver: Qt's messages silenced, the core
// application object (numeric locale back to "C"), the frame binding the
// driver's run and usage, then the runner over the arguments after the
// program name, and at the end the processes the tools left in this
// session (platform/ToolOrphans.h). Returns the exit status.
int runSedimark(SedimarkDriver& driver, int argc, char** argv);

#include "driver/run/SedimarkDriver.h"

#include "config/commandline/C_CmdArgs.h"
#include "config/options/C_Options.h"
#include "config/files/FileUtils.h"
#include "config/frame/RunApplication.h"
#include "diagnostics/ErrorFileName.h"
#include "driver/database/BaselineDatabase.h"
#include "driver/run/HocMerge.h"
#include "driver/suppress/SuppressionWriteBack.h"
#include "driver/log/Usage.h"
#include "config/product/ProductEnvironment.h"
#include "config/files/TempDirectory.h"
#include "core/U_ResourceShortage.h"
#include "platform/FatalSignals.h"
#include "platform/RegularFile.h"
#include "platform/ProcessLocale.h"
#include "platform/ToolOrphans.h"

#include "driver/identify/WorkAhead.h"

#include <QCoreApplication>

#include <cerrno>
#include <deque>
#include <iostream>
#include <new>
#include <memory>
#include <optional>
#include <set>

namespace {

// How far ahead of its import a diagnostics file is read: at most this many
// files, and more than one only while the files read ahead hold fewer
// diagnostics than this.
constexpr std::size_t kFilesAhead = 32;
constexpr std::size_t kDiagnosticsAhead = 200000;

// The identifiers and the diff tool take the work done ahead while it lives.
class AheadUse {
public:
    AheadUse(FileIdentifiers& identifiers, DiffTool& diffTool, WorkAhead& ahead)
        : m_identifiers(identifiers), m_diffTool(diffTool)
    {
        identifiers.setWorkAhead(&ahead);
        diffTool.setWorkAhead(&ahead);
    }
    ~AheadUse()
    {
        m_identifiers.setWorkAhead(nullptr);
        m_diffTool.setWorkAhead(nullptr);
    }
    AheadUse(const AheadUse&) = delete;
    AheadUse& operator=(const AheadUse&) = delete;

private:
    FileIdentifiers& m_identifiers;
    DiffTool& m_diffTool;
};

void ignoreQtMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

// `crossmoduleanalysisfile` counts only with a name: an empty value names
// no file.
bool crossModuleGiven(const C_Options& options)
{
    return options.crossmoduleanalysisfile().given() && !options.crossmoduleanalysisfile().value().empty();
}

}  // namespace

const char* sedimarkBanner()
{
    return "Sedimark, a baseline generation tool 0.8 build 4199 Sep 11 2013 for Windows 64-bit\n"
           "Built for Linux with Qt 5: same diagnostics files, same baseline database.\n";
}

SedimarkDriver::SedimarkDriver(int waitMilliseconds)
    : m_log(std::cout),
      m_waitMilliseconds(waitMilliseconds),
      m_identifiers(m_log, waitMilliseconds),
      m_diffTool(m_log, m_identifiers, m_patchHandler, waitMilliseconds)
{
}

SedimarkDriver::~SedimarkDriver() = default;

void SedimarkDriver::usage()
{
    printUsage(std::cerr, sedimarkBanner());
}

QString SedimarkDriver::getIdent(const QString& path)
{
    QString identifier;
    m_identifiers.identify(path, identifier);
    return identifier;
}

U_RefPtr<FilePatch> SedimarkDriver::getFilePatch(const std::string& name)
{
    U_RefPtr<FilePatch> patch;
    m_diffTool.getFilePatch(name, patch);
    return patch;
}

U_RefPtr<FilePatch> SedimarkDriver::generatePatch(const std::string& name)
{
    U_RefPtr<FilePatch> patch;
    m_diffTool.generatePatch(name, patch);
    return patch;
}

void SedimarkDriver::importErrFile(BaselineImport& import, const U_Filename& file, const std::string& outputDirectory,
                                   SuppressionWriteBack* writeBack, bool crossModule)
{
    if (!writeBack) {
        import.importErrFile(file, outputDirectory, nullptr, crossModule);
        return;
    }
    SuppressionWriteBack::Block block = writeBack->begin(errorFileNameFor(outputDirectory, file.fullPathInternal()));
    const std::optional<std::uint32_t> format = import.importErrFile(file, outputDirectory, writeBack, crossModule);
    // The write-back of the file follows its import (what it logs comes
    // after the file's rows).
    writeBack->end(std::move(block), format);
}

int SedimarkDriver::endWithError(const QString& text)
{
    return endWithError(std::string(text.toLocal8Bit().constData()));
}

void SedimarkDriver::endToolsAndCloseLog()
{
    for (const RefusingOrphan& orphan : endToolOrphans(m_waitMilliseconds)) {
        if (!m_namedRefusing.insert(orphan.pid).second)
            continue;
        m_log.logString("Warning : left running, it refuses the signal: process " + std::to_string(orphan.pid) + " (" +
                        orphan.commandName + ")");
    }
    m_log.closeLog();
}

int SedimarkDriver::endWithError(const std::string& text)
{
    endToolsAndCloseLog();
    std::cout.flush();
    std::cerr << text << std::endl;
    return 18;
}

int SedimarkDriver::endStoppedRun(const U_RunStopped& stopped)
{
    m_log.log((std::string("ERROR : ") + stopped.what()).c_str());
    return endWithError(std::string(stopped.what()));
}

int SedimarkDriver::run(U_RefPtr<C_CmdArgs> args, C_OrphanFileHandler& files)
{
    args->makeCurrent();
    cmdArgs = args;
    const C_Options& options = *cmdArgs->options();

    if (options.version().given())
        return 0;
    if (options.help().given()) {
        usage();
        return 0;
    }
    if (files.empty()) {
        usage();
        return 1;
    }

    readProdOptions(options, m_settings);
    m_log.open(m_settings.logName);
    log("Initialising Log");
    log("");
    showProgress(100, 0);
    if (m_settings.hocMode) {
        log("-po baseline::GenFromHoc specified");
        log("only suppressions from the hoc files will be added");
    }
    readDriverSettings(options, m_log, m_settings);
    m_identifiers.setIdentifierOption(m_settings.identCommand, m_settings.identTag);
    m_diffTool.setCommand(m_settings.rootPath, m_settings.diffCommand);

    BaselineDatabase database(m_log);
    QString failure;
    FileTable fileTable;
    // The blocks of the write-back are staged during the imports and
    // applied only once the baseline holds the run.
    std::unique_ptr<SuppressionWriteBack> writeBack;
    try {
        // The staging file first: a run that cannot make it leaves no new
        // baseline behind.
        if (!m_settings.hocMode && m_settings.updateErr) {
            writeBack.reset(new SuppressionWriteBack(m_log, m_waitMilliseconds));
            writeBack->open(findTempDir());
        }
        if (!database.open(m_settings.databaseFile, failure))
            return endWithError(failure);
        database.loadFileTable(fileTable);
        if (m_settings.hocMode) {
            mergeHocBaselines(database, fileTable, files);
        } else {
            const RunContext run{m_log, database, fileTable, m_identifiers, m_diffTool, m_settings.rootPath,
                                 m_uncarried};
            BaselineImport import(run, filenameReplacements);
            importFiles(import, database, files, writeBack.get());
            if (writeBack)
                writeBack->finish();
        }
    } catch (const U_RunStopped& stopped) {
        // Short of descriptors or memory, the run cannot tell a missing
        // file from one it could not open, nor without its diff tool carry
        // a file's active rows: it ends like a lost transaction, uncommitted
        // (the database rolls back as it closes), with no staged block
        // applied.
        return endStoppedRun(stopped);
    } catch (const std::bad_alloc&) {
        // The same for memory that ran out anywhere before the commit.
        return endStoppedRun(U_ResourceShortage("store the run in", m_settings.databaseFile.toLocal8Bit().constData(),
                                                  fileErrorText(ENOMEM)));
    }

    // A signal from here on would leave a committed baseline without its
    // write-back: the signals are held until the process ends (a pending one
    // is then dropped), so a run that reached its commit completes.
    holdTerminationSignals();
    if (!database.commitAndClose(failure))
        return endWithError(failure);
    if (!m_uncarried.empty()) {
        std::cout.flush();
        for (const std::string& line : m_uncarried) std::cerr << line << std::endl;
    }
    const bool applied = !writeBack || writeBack->apply();
    endToolsAndCloseLog();
    return applied ? 0 : 18;
}

// A file read ahead of its turn, with the block its records went into (none
// without the write-back, or when the block could not be begun).
struct SedimarkDriver::FileAhead {
    std::unique_ptr<BaselineImport::Reading> reading;
    std::optional<SuppressionWriteBack::Block> block;
};

SedimarkDriver::FileAhead SedimarkDriver::readAhead(BaselineImport& import, const U_Filename& file,
                                                    const std::string& outputDirectory, WorkAhead& ahead,
                                                    SuppressionWriteBack* writeBack)
{
    FileAhead read;
    if (!writeBack) {
        read.reading = import.readAhead(file, outputDirectory, ahead);
        return read;
    }
    // A block that cannot be begun now is begun again in the file's turn,
    // which raises what it raises then.
    try {
        read.block.emplace(writeBack->begin(errorFileNameFor(outputDirectory, file.fullPathInternal())));
    } catch (...) {
    }
    read.reading = import.readAhead(file, outputDirectory, ahead, read.block ? writeBack : nullptr);
    if (read.block)
        writeBack->seal(*read.block);
    else
        read.reading->failed = true;
    return read;
}

void SedimarkDriver::importFiles(BaselineImport& import, const BaselineDatabase& database,
                                 const C_OrphanFileHandler& files, SuppressionWriteBack* writeBack)
{
    const C_Options& options = *cmdArgs->options();
    const bool crossModule = crossModuleGiven(options);
    const std::int32_t total = static_cast<std::int32_t>(files.count()) + (crossModule ? 1 : 0);
    if (crossModule)
        m_crossModuleFile = makeFileIdentity(options.crossmoduleanalysisfile().value());

    std::int32_t done = 0;
    const auto isCrossModule = [&](const U_Filename& file) {
        return crossModule && file.fullPathString() == m_crossModuleFile.fullPathString();
    };
    // Work ahead pays where the run starts children: the identifier command
    // for every file, or the diff tool for stored files whose identifier
    // changed. Digests alone gain less than threads cost (a process with
    // threads pays for every allocation), so a first baseline, or a run
    // without a diff tool, reads and imports the files one after another,
    // as does a run with no thread or descriptor to spare.
    const bool startsChildren =
        m_identifiers.runsCommand() || (m_diffTool.hasCommand() && import.hasStoredFiles());
    WorkAhead ahead(!startsChildren ? 0 : WorkAhead::threadsForCores());
    if (ahead.threads() == 0) {
        for (const C_OrphanFileHandler::Entry& entry : files) {
            importErrFile(import, entry.first, entry.second, writeBack, isCrossModule(entry.first));
            // Once the run's transaction is lost nothing more is imported: the
            // commit rolls back and reports it, and the staged blocks of a run
            // that stores nothing are never applied.
            if (database.broken())
                return;
            showProgress(total, ++done);
        }
    } else {
        // The diagnostics files are read a few files ahead, so that the
        // identification of the files they report and the diff tool's runs
        // go on beside the imports; each file is still imported, logged and
        // stored in its turn. The write-back stages each file's records as
        // it is read (in the order of the files) and ends its block in the
        // file's turn.
        const AheadUse use(m_identifiers, m_diffTool, ahead);
        std::deque<FileAhead> window;
        std::size_t held = 0;
        auto next = files.begin();
        for (const C_OrphanFileHandler::Entry& entry : files) {
            // A few files ahead, and only small ones: the readings held
            // cost memory (a file of millions of diagnostics is read alone).
            // Topped up once half gone, so that the work it hands ahead
            // goes in batches.
            if (window.size() <= kFilesAhead / 2 && held <= kDiagnosticsAhead / 2) {
                while (next != files.end() &&
                       (window.empty() || (window.size() < kFilesAhead && held < kDiagnosticsAhead))) {
                    window.push_back(readAhead(import, (*next).first, (*next).second, ahead, writeBack));
                    held += window.back().reading->diagnostics;
                    ++next;
                }
                ahead.flush();
            }
            FileAhead turn = std::move(window.front());
            window.pop_front();
            BaselineImport::Reading& reading = *turn.reading;
            held -= reading.diagnostics;
            if (writeBack && reading.failed) {
                // Its block is given up with its read: staged anew.
                turn.block.reset();
                turn.block.emplace(writeBack->begin(errorFileNameFor(entry.second, entry.first.fullPathInternal())));
            }
            const std::optional<std::uint32_t> format = import.importRead(reading, isCrossModule(entry.first), writeBack);
            if (turn.block)
                writeBack->end(std::move(*turn.block), format);
            if (database.broken())
                return;
            showProgress(total, ++done);
        }
    }

    if (crossModule) {
        // Handled here also when it is one of the given files.
        const std::string directory = dirName(m_crossModuleFile.fullPathInternal());
        importErrFile(import, m_crossModuleFile, directory, writeBack, true);
        if (database.broken())
            return;
        showProgress(total, done + 1);
    }
}

void SedimarkDriver::mergeHocBaselines(BaselineDatabase& database, FileTable& fileTable,
                                       const C_OrphanFileHandler& files)
{
    // No diagnostics file is read or written: the files only name the
    // directories searched for ".hoc" files.
    const C_Options& options = *cmdArgs->options();
    std::set<QString> directories;
    for (const C_OrphanFileHandler::Entry& entry : files) directories.insert(HocMerge::directoryText(entry.second));
    if (crossModuleGiven(options)) {
        m_crossModuleFile = makeFileIdentity(options.crossmoduleanalysisfile().value());
        directories.insert(HocMerge::directoryText(dirName(m_crossModuleFile.fullPathInternal())));
    }
    HocMerge merge(
        RunContext{m_log, database, fileTable, m_identifiers, m_diffTool, m_settings.rootPath, m_uncarried});
    merge.merge(directories);
}

int runSedimark(SedimarkDriver& driver, int argc, char** argv)
{
    qInstallMessageHandler(ignoreQtMessage);
    // What the tools leave behind comes to this process, which ends it with
    // the run (those in a session of their own are left alone).
    adoptToolOrphans();
    int status = 0;
    {
        QCoreApplication application(argc, argv);
        // The application object takes the whole locale from the
        // environment; printed numbers keep '.' as decimal point.
        useCNumericLocale();
        driver.coreApplication = &application;
        driver.frame = U_RefPtr<QL_App>(new QL_AppMbrCall<SedimarkDriver, C_OrphanFileHandler>(
            sedimarkBanner(), &driver, &SedimarkDriver::run, nullptr, &SedimarkDriver::usage));
        status = runApplication(argc - 1, argv + 1, driver.frame);
        driver.coreApplication = nullptr;
    }
    // Again, whatever way the run took to its end (the log has named what
    // refuses the signal already, where the run came to its end).
    endToolOrphans(driver.waitMilliseconds());
    return status;
}

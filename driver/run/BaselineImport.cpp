#include "driver/run/BaselineImport.h"
#include "driver/text/ForwardSlashes.h"

#include "config/product/EncodingConversions.h"
#include "config/product/LocaleText.h"
#include "diagnostics/M_InputTarn.h"
#include "driver/database/BaselineDatabase.h"
#include "driver/log/DriverLog.h"
#include "driver/identify/FileIdentifiers.h"
#include "driver/run/IdentifierChange.h"
#include "driver/run/RecordIdentifier.h"
#include "driver/run/UnidentifiedFile.h"
#include "driver/text/SourceTree.h"
#include "driver/identify/ChildRun.h"
#include "driver/identify/WorkAhead.h"
#include "driver/patch/DiffTool.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace {

const char* const kParsing = "Parsing diagnostics";
const char* const kParsed = "Parsing complete";
const char* const kUnreadable = "ERROR : Unable to read in error file";

// A message id of the collector (signed decimal text) as a number; text
// that holds no number gives 0.
int messageNumber(const std::string& id)
{
    int number = 0;
    std::from_chars(id.data(), id.data() + id.size(), number);
    return number;
}

}  // namespace

BaselineImport::BaselineImport(const RunContext& run, const std::map<std::string, std::string>& replacements)
    : m_run(run), m_replacements(replacements)
{
}

QString BaselineImport::storedName(const QString& path, const QString& rootPath)
{
    const int below = treePrefixLength(rootPath, path);
    if (below >= 0)
        return QStringLiteral("$ROOTPATH") + path.midRef(below);
    return path;
}

BaselineImport::Reading::Reading(std::string sourcePath, std::string outputDirectory)
    : sourcePath(std::move(sourcePath)), outputDirectory(std::move(outputDirectory))
{
}

std::optional<std::uint32_t> BaselineImport::importErrFile(const U_Filename& file, const std::string& outputDirectory,
                                                           RecordSink* records, bool crossModule)
{
    Reading reading(file.fullPathInternal(), outputDirectory);
    logReadingStart(reading);
    read(reading, records, true);
    return populate(reading, crossModule);
}

std::unique_ptr<BaselineImport::Reading> BaselineImport::readAhead(const U_Filename& file,
                                                                   const std::string& outputDirectory,
                                                                   WorkAhead& ahead, RecordSink* records)
{
    std::unique_ptr<Reading> reading(new Reading(file.fullPathInternal(), outputDirectory));
    try {
        read(*reading, records, false);
        expectWork(*reading, ahead);
    } catch (...) {
        // Short of descriptors or memory ahead of its turn, say: the file is
        // read again in its turn, which raises what it raises then.
        reading->failed = true;
        reading->collector.clear();
    }
    return reading;
}

std::optional<std::uint32_t> BaselineImport::importRead(Reading& reading, bool crossModule, RecordSink* records)
{
    for (const StoredName& name : reading.newFiles) m_newFilesAhead.erase(name);
    logReadingStart(reading);
    if (reading.failed) {
        Reading again(reading.sourcePath, reading.outputDirectory);
        read(again, records, true);
        return populate(again, crossModule);
    }
    if (reading.parsed) {
        m_run.log.log(kParsing);
        m_run.log.log(kParsed);
    } else {
        m_run.log.log(kUnreadable);
    }
    return populate(reading, crossModule);
}

void BaselineImport::logReadingStart(const Reading& reading)
{
    if (m_run.log.mode() == logNone)
        return;
    m_run.log.log("Reading in errfile");
    m_run.log.logPair("SOURCE : ", toProductEncoding(reading.sourcePath));
    // The output directory is mostly the same for every file: converted
    // once.
    if (reading.outputDirectory != m_loggedOutput.first)
        m_loggedOutput = {reading.outputDirectory, toProductEncoding(reading.outputDirectory)};
    m_run.log.logPair("OUTPUT : ", m_loggedOutput.second);
}

void BaselineImport::read(Reading& reading, RecordSink* records, bool logNow)
{
    reading.collector.setFilenameReplacements(m_replacements);
    // The reader keeps the diagnostics file open: it is let go before the
    // rows are written and before any write-back opens the file.
    const U_RefPtr<M_InputTarn> reader = readErrorFile(reading.sourcePath, reading.outputDirectory);
    if (!reader) {
        if (logNow)
            m_run.log.log(kUnreadable);
        return;
    }
    if (logNow)
        m_run.log.log(kParsing);
    // Each diagnostic is let go once it is filed, and its record is
    // handed on at once, not held: a file of millions of them gives
    // its memory back while the collector grows.
    M_InputTarn::DiagnosticList diagnostics = reader->takeDiagnostics();
    reading.diagnostics = diagnostics.size();
    for (U_RefPtr<M_Diagnostic>& diagnostic : diagnostics) {
        reading.collector.addDiagnostic(diagnostic, true);
        if (records)
            records->add(diagnostic);
        diagnostic.reset();
    }
    reading.parsed = true;
    if (logNow)
        m_run.log.log(kParsed);
    reading.format = reader->format();
}

std::optional<std::uint32_t> BaselineImport::populate(Reading& reading, bool crossModule)
{
    m_run.log.log("populating db");
    indexNames(reading);
    for (const auto& [name, messages] : reading.collector.files())
        updateFile(meet(reading.fullPaths.at(name), name), messages, crossModule);
    return reading.format;
}

void BaselineImport::expectWork(Reading& reading, WorkAhead& ahead)
{
    indexNames(reading);
    for (const auto& file : reading.collector.files()) {
        // The record and path updateFile will identify the file by, as
        // meet will find them.
        const std::string& name = file.first;
        const MetFileIndex::Met met = m_met.find(reading.fullPaths.at(name));
        FileTable::value_type* record = met.record;
        QString path;
        if (record) {
            if (met.undecodable || !identifiedByImport(record->second))
                continue;
            path = pathOf(*record);
        } else {
            const std::string internal = fromProductEncoding(name);
            path = toQString(internal);
            if (fromQString(path) != internal)
                continue;
            useForwardSlashes(path);
            const QString stored = storedName(path, m_run.rootPath);
            record = m_run.fileTable.find(stored);
            if (!record) {
                // A new file, identified as it is added; once only.
                if (!m_newFilesAhead.insert(StoredName(stored)).second)
                    continue;
                reading.newFiles.emplace_back(stored);
            } else if (!identifiedByImport(record->second)) {
                continue;
            } else if (!record->second.metPath().isNull()) {
                path = record->second.metPath();
            }
        }
        std::shared_ptr<std::promise<WorkAhead::ToolRun>> toolRun;
        std::string local;
        QString storedAs;
        QString storedIdentifier;
        if (record) {
            FileRegEntry& entry = record->second;
            // Kept as stored without being identified.
            if (entry.loaded && pathsEqualIgnoringAsciiCase(path, record->first.text()))
                continue;
            entry.identifiedAhead = true;
            if (entry.registered && m_run.diffTool.hasCommand()) {
                // A stored file: its identifier may have changed.
                toolRun = std::make_shared<std::promise<WorkAhead::ToolRun>>();
                const QByteArray bytes = path.toLocal8Bit();
                local.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
                storedAs = record->first.text();
                storedIdentifier = entry.identifier.text();
            }
        }
        const auto identification = std::make_shared<std::promise<std::optional<Identification>>>();
        const auto decided = toolRun ? std::make_shared<std::promise<void>>() : nullptr;
        const auto later = toolRun ? std::make_shared<WorkAhead::Later>() : nullptr;
        FileIdentifiers* const identifiers = &m_run.identifiers;
        const DiffTool* const diffTool = &m_run.diffTool;
        WorkAhead* const workAhead = &ahead;
        const std::shared_ptr<WorkAhead::Job> job = ahead.add([=] {
            // Work short of descriptors or memory here is given up: the
            // import does it in its turn, as it would alone.
            std::optional<Identification> work;
            try {
                work = identifiers->workOutQuietly(path);
                if (work->shortage)
                    work.reset();
            } catch (...) {
            }
            if (toolRun) {
                // The tool runs as a job of its own, so that the batch goes
                // on and several tools run side by side.
                if (work && work->identified && work->identifier != storedIdentifier) {
                    const QString current = work->identifier;
                    workAhead->postFirst(
                        [=] {
                            WorkAhead::ToolRun run;
                            try {
                                const DiffTool::StoredFile stored{storedAs, storedIdentifier, current};
                                const DiffTool::Command command = diffTool->commandFor(local, &stored);
                                run.program = command.program;
                                run.arguments = command.arguments;
                                run.run = runChild(command.program, command.arguments, diffTool->waitMilliseconds());
                                run.ran = true;
                            } catch (...) {
                                run.ran = false;
                            }
                            toolRun->set_value(std::move(run));
                        },
                        *later);
                } else {
                    toolRun->set_value(WorkAhead::ToolRun());
                }
                decided->set_value();
            }
            identification->set_value(std::move(work));
        }, m_run.identifiers.runsCommand());
        if (toolRun)
            ahead.expectToolRun(local, toolRun->get_future().share(), decided->get_future().share(), later, job);
        ahead.expectIdentification(path, identification->get_future().share(), job,
                                   toolRun ? std::optional<std::string>(local) : std::nullopt);
    }
}

bool BaselineImport::identifiedByImport(const FileRegEntry& entry)
{
    return !entry.identifiedAhead && entry.identified == FileRegEntry::Identified::notYet && !entry.changeRefused;
}

void BaselineImport::indexNames(Reading& reading)
{
    if (!reading.fullPaths.empty())
        return;
    for (const auto& [fullPath, name] : reading.collector.namesByFullPath()) reading.fullPaths.emplace(name, fullPath);
}

BaselineImport::Meeting BaselineImport::meet(const U_StoredString* fullPath, const std::string& collectorName)
{
    const MetFileIndex::Met met = m_met.find(fullPath);
    if (met.record != nullptr)
        return Meeting{met.record, false, met.undecodable};

    const std::string internal = fromProductEncoding(collectorName);
    QString path = toQString(internal);
    const bool undecodable = fromQString(path) != internal;
    useForwardSlashes(path);
    const int below = treePrefixLength(m_run.rootPath, path);
    const auto [record, added] = m_run.fileTable.try_emplace(storedName(path, m_run.rootPath));
    FileRegEntry& entry = record->second;
    if (below >= 0 && !entry.belowRoot && entry.metPath().isNull()) {
        // The path is kept as the stored name, and whole only where the
        // stored name would not give it back as written.
        entry.belowRoot = true;
    }
    if (entry.metPath().isNull() && pathOf(*record) != path)
        entry.setMetPath(path);
    m_met.add(fullPath, MetFileIndex::Met{&*record, undecodable});
    return Meeting{&*record, added, undecodable};
}

QString BaselineImport::pathOf(const FileTable::value_type& record) const
{
    const FileRegEntry& entry = record.second;
    const QString metPath = entry.metPath();
    if (!metPath.isNull())
        return metPath;
    if (!entry.belowRoot)
        return record.first;
    static const int variableLength = QStringLiteral("$ROOTPATH").size();
    return m_run.rootPath + record.first.text().midRef(variableLength);
}

void BaselineImport::updateFile(const Meeting& file, const SupHandler::MessageMap& messages, bool crossModule)
{
    FileTable::value_type& record = *file.record;
    FileRegEntry& entry = record.second;
    if (file.undecodable) {
        // Stored, it would mix its rows with another file's under a name
        // that is neither; it is left out of the baseline.
        if (file.added)
            m_run.log.logPairQString("ERROR : file name cannot be read as text, file skipped : ", pathOf(record));
        return;
    }
    // A file whose change SQLite refused keeps its identifier and rows for
    // the rest of the run: the next run sees the change again.
    if (entry.changeRefused)
        return;
    QString identifier;
    const bool identified =
        identifyRecord(m_run.identifiers, entry, record.first, [&] { return pathOf(record); }, identifier);

    if (file.added) {
        m_run.log.logPairQString("adding file to filetable : ", record.first);
        // A file that cannot be identified is stored with the empty text.
        qint64 number = 0;
        if (m_run.database.insertFile(record.first, identifier, crossModule, number)) {
            entry.number = number;
            entry.storeIdentifier(identifier);
            entry.registered = true;
            entry.registeredHere = true;
        }
    }
    // Rows under a number that names no file would be lost to every later
    // run: a file whose registration failed gets none.
    if (!entry.registered)
        return;

    // A file's rows are deleted only on its way to a new identifier, before
    // any row of it is stored in this run; rows stored here stay, so the same
    // rows again would all be ignored.
    if (entry.meetings < 2)
        ++entry.meetings;
    // The message numbers are read from the collector's texts once.
    std::vector<FileRowKey> rows = rowsOf(messages);
    bool stored = true;
    if (identified && CompactIdentifier(identifier) != entry.identifier) {
        if (!changeFile(record, identifier, rows)) {
            entry.changeRefused = true;
            return;
        }
    } else {
        if (!identified && !entry.registeredHere && !entry.unidentifiedLogged) {
            // Unknown is no change: the stored identifier and rows stay and
            // the diff tool does not run. Said once; a file registered in
            // this run has no stored identifier to keep.
            const QString path = pathOf(record);
            m_run.log.logPairQString("WARNING: Unable to identify file - treated as unchanged : ", path);
            entry.unidentifiedLogged = true;
            // Its active rows stay where they were: named once stored.
            reportUnidentified(m_run, entry.number, path);
        }
        if (entry.storedRowsAre(rows))
            return;
        // The rows stored already would be ignored by their inserts: a file
        // analysed again costs one read of its keys instead of a statement
        // per row. A file registered just now has none.
        std::vector<StoredKey> present;
        if (!file.added)
            m_run.database.selectStoredKeys(entry.number, present);
        const auto retained = m_retained.find(entry.number);
        stored = insertRows(entry, rows, retained == m_retained.end() ? nullptr : &retained->second, present,
                            false);
    }
    // Source files are met once; only files met again (headers) keep theirs.
    if (entry.meetings >= 2) {
        entry.setStoredRows(stored ? &rows : nullptr);
    }
}

std::vector<FileRowKey> BaselineImport::rowsOf(const SupHandler::MessageMap& messages)
{
    std::size_t count = 0;
    for (const auto& message : messages) count += message.second.size();
    // One allocation of the size needed.
    std::vector<FileRowKey> rows;
    rows.reserve(count);
    for (const auto& [id, locations] : messages) {
        const int message = messageNumber(id);
        for (const SupLoc& location : locations) rows.push_back(FileRowKey{message, location.line, location.column});
    }
    return rows;
}

bool BaselineImport::changeFile(FileTable::value_type& record, const QString& identifier,
                                const std::vector<FileRowKey>& rows)
{
    FileRegEntry& entry = record.second;
    // The rows are rebuilt from the current diagnostics; an active row
    // carried to a new line keeps its state there.
    RetainedStates retained;
    const IdentifierChange how{
        "WARNING: Removing replacing existing file with new and removing applicable suppression records",
        true,
        LostRowFile::path,
        [&retained](const StoredRow& row) { retained[{row.line, row.message}] = row.state; },
        [&] { return insertRows(entry, rows, &retained, {}, true); }};
    if (!changeIdentifier(m_run, entry, record.first, pathOf(record), identifier, how))
        return false;
    m_retained[entry.number] = std::move(retained);
    return true;
}

bool BaselineImport::insertRows(const FileRegEntry& entry, const std::vector<FileRowKey>& rows,
                                const RetainedStates* retained, const std::vector<StoredKey>& present,
                                bool stopAtFailure)
{
    std::vector<NewRow> written;
    written.reserve(rows.size());
    for (const FileRowKey& row : rows) {
        if (!present.empty() &&
            std::binary_search(present.begin(), present.end(), StoredKey{row.line, row.column, row.message}))
            continue;
        // Every location the import adds carries the enabled flag, whose
        // state is 0 unless an active row was carried to its line.
        int state = 0;
        if (retained) {
            const auto carried = retained->find({row.line, row.message});
            if (carried != retained->end())
                state = carried->second;
        }
        written.push_back(NewRow{state, row.line, row.column, row.message});
    }
    return m_run.database.insertRows(entry.number, written.data(), written.size(), stopAtFailure);
}

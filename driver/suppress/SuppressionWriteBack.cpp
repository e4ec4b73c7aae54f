#include "driver/suppress/SuppressionWriteBack.h"

#include "config/files/FileUtils.h"
#include "config/product/EncodingConversions.h"
#include "diagnostics/ErrorFileExceptions.h"
#include "diagnostics/ErrorFileFormat.h"
#include "diagnostics/M_InputTarn.h"
#include "diagnostics/M_OutputRecords.h"
#include "diagnostics/R_Writer.h"
#include "driver/log/DriverLog.h"
#include "driver/suppress/SupGen.h"
#include "platform/DiskSync.h"
#include "platform/FileCopy.h"
#include "platform/FileSystem.h"
#include "platform/LockWait.h"
#include "platform/LockedFile.h"
#include "platform/ProcessLimits.h"
#include "platform/RegularFile.h"
#include "platform/ResourceShortage.h"
#include "platform/SyncGroup.h"
#include "platform/TempFile.h"

#include "core/PathUtils.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <iostream>
#include <map>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

namespace {

// The staging file begins with the header of a new diagnostics file, copied
// in front of the block of a file that is created or was empty.
constexpr std::uint64_t headerOffset = 0;
constexpr std::uint64_t headerLength = 8;

// Files applied together by one worker: their copies are written out to the
// disk side by side and synced together (SyncGroup: one sync of the file
// system for the group, where one fdatasync per copy cost a journal commit
// and a flush of the disk's cache each). Bounded, as each holds up to four
// descriptors (a process allowed fewer makes smaller groups).
constexpr std::size_t groupSize = 16;
// The lock, the copy, the directory, and the directory kept open after the
// rename until it is synced (DirectorySync; a worker keeps at most as many
// as it has files in a group).
constexpr std::size_t descriptorsPerFile = 4;

// The workers of the apply. The files are independent, and most of the time
// of each goes to the kernel (creating, writing, renaming, freeing the old
// copy), which works on several at once.
constexpr std::size_t workerCount = 8;

// Times one block is tried again after another writer created its missing
// file at the same moment.
constexpr int createRounds = 100;

// Once one file has waited the whole wait for its lock in vain, the others
// still locked wait this part of it: locks held for good then cost the run
// about one wait in all, not one per file.
constexpr int briefWaitDivisor = 100;

}  // namespace

struct SuppressionWriteBack::Prepared {
    std::size_t index = 0;
    LockedFile lock;
    FileCopy copy;
    bool create = false;  // the file was missing: the copy becomes it
    bool withHeader = false;  // the block goes after a new header
};

SuppressionWriteBack::SuppressionWriteBack(DriverLog& log, int lockWaitMilliseconds)
    : m_log(log), m_lockWait(lockWaitMilliseconds)
{
}

SuppressionWriteBack::~SuppressionWriteBack()
{
    m_writer.reset();
    closeDescriptor(m_staging);
}

void SuppressionWriteBack::open(const std::string& temporaryDirectory)
{
    const std::string directory = toProductEncoding(temporaryDirectory);
    m_stagingDirectory = directory;
    int error = 0;
    if (!openAnonymousTempFile(directory, tempFilePrefix(), m_staging, error)) {
        failOnResourceShortage(error, "create a temporary file in", directory);
        stagingFailed(error);
    }
    m_writer.reset(new R_Writer(directory));
    // The writer's stream holds a descriptor of its own: a shortage here is
    // one of making the staging file too.
    if (!m_writer->openForAppendTo(m_staging)) {
        failOnResourceShortage(m_writer->error(), "create a temporary file in", directory);
        stagingFailed(m_writer->error());
    }
    writeErrorFileHeader(*m_writer);
}

SuppressionWriteBack::Block SuppressionWriteBack::begin(const std::string& errFileName)
{
    Block block;
    block.name = errFileName;
    block.path = toProductEncoding(errFileName);
    block.missingAtBegin = !pathExists(block.path);
    block.staged.offset = m_writer->writtenSinceOpen();
    // Each block numbers its file names and locations afresh.
    m_writer->restartNumbering();
    try {
        writeBlockStart(*m_writer);
    } catch (const R_WritingException&) {
        m_writer->abandon();
        stagingFailed();
    }
    return block;
}

void SuppressionWriteBack::add(const U_RefPtr<M_Diagnostic>& diagnostic)
{
    R_Writer& writer = *m_writer;
    try {
        writer.writeByte(recordTagSuppressionRecord);
        // Written as the record is made, without making it (one record per
        // diagnostic read: a few allocations each, spared).
        SupGen::writeFromDiagnostic(writer, diagnostic);
    } catch (const R_WritingException&) {
        writer.abandon();
        stagingFailed();
    } catch (...) {
        writer.abandon();
        throw;
    }
}

void SuppressionWriteBack::stagingFailed() const
{
    stagingFailed(m_writer ? m_writer->error() : 0);
}

void SuppressionWriteBack::stagingFailed(int error) const
{
    throw R_WritingException("Cannot write the staged suppressions in '" + m_stagingDirectory
                             + "': " + (error != 0 ? fileErrorText(error) : std::string("write failed"))
                             + " - nothing was stored and no error file was changed.");
}

void SuppressionWriteBack::seal(Block& block)
{
    block.staged.length = m_writer->writtenSinceOpen() - block.staged.offset;
    block.sealed = true;
}

void SuppressionWriteBack::end(Block block, std::optional<std::uint32_t> formatRead)
{
    if (m_writer->failed())
        stagingFailed();
    if (!block.sealed)
        seal(block);

    bool keep = false;
    block.staged.existed = formatRead.has_value();
    if (formatRead) {
        // Just read whole: a regular file whose format the reader knows (the
        // apply looks at the file again under its lock).
        keep = acceptsFormat(block.path, *formatRead);
    } else {
        int descriptor = -1;
        int error = 0;
        if (openRegularFile(block.path, descriptor, error)) {
            // Missing when read and created since by another run's
            // write-back: this run's block goes after that one. Anything
            // else that does not read whole is left alone (and not read
            // again: the reader has said what is wrong with it once).
            std::uint64_t size = 0;
            const bool tagged = block.missingAtBegin && descriptorFileSize(descriptor, size) && size > 0 &&
                                acceptsBlock(descriptor, size);
            closeDescriptor(descriptor);
            const U_RefPtr<M_InputTarn> now = tagged ? readErrorFilePath(block.name) : U_RefPtr<M_InputTarn>();
            keep = now && now->format() == errorFileFormatTagged;
            block.staged.existed = keep;
            if (!keep)
                m_log.logPair("WARNING: Error file could not be read, not updated : ",
                              block.path + ": not a readable diagnostics file");
        } else if (error == ENOENT) {
            keep = true;  // created with its header
        } else {
            m_log.logPair("WARNING: Error file could not be read, not updated : ",
                          block.path + ": " + fileErrorText(error));
        }
    }
    if (keep) {
        keepPath(block.staged, block.path);
        m_staged.push_back(block.staged);
    }
}

void SuppressionWriteBack::keepPath(Staged& staged, const std::string& path)
{
    static_assert(sizeof(Staged) <= 32, "kept for every file of the run: small");
    const std::size_t slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::string_view directory(path.data(), nameStart);
    auto found = m_stagedDirectories.indices.find(directory);
    if (found == m_stagedDirectories.indices.end()) {
        char* text = m_paths.allocate<1>(directory.size());
        directory.copy(text, directory.size());
        const std::string_view kept(text, directory.size());
        m_stagedDirectories.texts.push_back(kept);
        found = m_stagedDirectories.indices.emplace(kept, std::uint32_t(m_stagedDirectories.texts.size() - 1)).first;
    }
    staged.directory = found->second;
    // A path is far shorter than 2^31 bytes (the system's limit is 4,096).
    const std::size_t length = path.size() - nameStart;
    char* name = m_paths.allocate<1>(length);
    path.copy(name, length, nameStart);
    staged.name = name;
    staged.nameLength = std::uint32_t(length);
}

std::string SuppressionWriteBack::pathOf(const Staged& staged) const
{
    const std::string_view directory = m_stagedDirectories.texts[staged.directory];
    std::string path;
    path.reserve(directory.size() + staged.nameLength);
    path.append(directory).append(nameOf(staged));
    return path;
}

void SuppressionWriteBack::finish()
{
    if (m_writer && !m_writer->close())
        stagingFailed();
    m_writer.reset();
}

bool SuppressionWriteBack::acceptsBlock(int descriptor, std::uint64_t size)
{
    if (size == 0)
        return true;
    unsigned char lead[4] = {0, 0, 0, 0};
    std::size_t got = 0;
    int error = 0;
    std::uint32_t versionId = 0;
    if (!readAt(descriptor, 0, lead, sizeof lead, got, error) || got != sizeof lead)
        return false;  // too short to hold a version id: no format
    for (std::size_t i = 0; i < got; ++i) versionId |= static_cast<std::uint32_t>(lead[i]) << (8 * i);
    return errorFileFormatOf(versionId) == errorFileFormatTagged;
}

bool SuppressionWriteBack::acceptsFormat(const std::string& path, std::uint32_t format)
{
    if (format == errorFileFormatTagged)
        return true;
    logOldFormat(path);
    return false;
}

void SuppressionWriteBack::logOldFormat(const std::string& path)
{
    m_log.logPair("WARNING: Error file in an old format, not updated : ", path);
}

void SuppressionWriteBack::report(const std::string& path, const Outcome& outcome)
{
    switch (outcome.kind) {
    case Outcome::pending:
    case Outcome::applied:
        break;
    case Outcome::notRegular:
        m_log.logPair("WARNING: Error file could not be read, not updated : ",
                      path + ": " + fileErrorText(outcome.error));
        break;
    case Outcome::oldFormat:
        logOldFormat(path);
        break;
    case Outcome::failed:
        fail(path, outcome.error);
        break;
    }
}

void SuppressionWriteBack::fail(const std::string& path, int error)
{
    const std::string text = "Cannot write error file '" + path + "': " + fileErrorText(error) +
                             " - the file was left as it was.";
    m_log.logString(text);
    std::cerr << text << std::endl;
}

// What the workers share: the staged blocks, grouped by file (the blocks of
// one file, in the order staged, go to one worker, which applies them one
// after the other), the next file to take, the blocks a worker handed back,
// and each block's outcome (each written only by the worker that has its
// file).
struct SuppressionWriteBack::Applying {
    Applying(const SuppressionWriteBack& owner, int stagingFile, unsigned mode, int wait)
        : writeBack(owner), staged(owner.m_staged), staging(stagingFile), newMode(mode), lockWait(wait, wait / briefWaitDivisor),
          outcomes(owner.m_staged.size())
    {
        // The blocks by path (a stable sort: each file's in the order
        // staged), each chained to the next of its file: a few bytes per
        // block, where a tree of the paths held a copy of each.
        std::vector<std::uint32_t> byPath(staged.size());
        for (std::size_t i = 0; i < byPath.size(); ++i) byPath[i] = std::uint32_t(i);
        std::stable_sort(byPath.begin(), byPath.end(),
                         [this](std::uint32_t a, std::uint32_t b) { return fileOrder(staged[a], staged[b]) < 0; });
        nextOfFile.assign(staged.size(), noBlock);
        firstOfFile.assign(staged.size(), true);
        files = staged.empty() ? 0 : 1;
        for (std::size_t k = 1; k < byPath.size(); ++k) {
            if (fileOrder(staged[byPath[k]], staged[byPath[k - 1]]) != 0) {
                ++files;
                continue;
            }
            nextOfFile[byPath[k - 1]] = byPath[k];
            firstOfFile[byPath[k]] = false;
        }
    }

    // A run holds fewer than 2^32 files (its file table stops there).
    static constexpr std::uint32_t noBlock = UINT32_MAX;

    // Orders the blocks by their files (by directory, then name): 0 for
    // two blocks of one file.
    static int fileOrder(const Staged& a, const Staged& b)
    {
        if (a.directory != b.directory)
            return a.directory < b.directory ? -1 : 1;
        return nameOf(a).compare(nameOf(b));
    }

    const SuppressionWriteBack& writeBack;
    const std::deque<Staged>& staged;
    int staging;
    unsigned newMode;  // of a file the apply creates
    LockWait lockWait;  // for the first lock of a group
    LockWait noWait{0, 0};  // for the others
    std::size_t groupSize = 1;
    // The files, in the order of their first blocks: each block's next
    // block of the same file (noBlock after its last), and whether it is
    // its file's first.
    std::vector<std::uint32_t> nextOfFile;
    std::vector<bool> firstOfFile;
    std::size_t files = 0;
    std::vector<Outcome> outcomes;

    std::mutex mutex;  // guards what follows
    std::size_t nextFile = 0;  // the block to look for the next file's first from
    std::size_t active = 0;  // workers that will still take work
    std::vector<std::deque<std::size_t>> handedBack;
    DirectorySync directories;  // each directory written
    std::vector<std::pair<std::string, int>> unsynced;  // directories a worker failed to sync
    std::exception_ptr raised;
};

// One worker: takes files from the shared list and applies their blocks in
// groups. It waits for a lock only while it holds none (the first file of a
// group); the others are only tried, and one found busy starts the next
// group. So two runs (or two workers) locking in different orders never wait
// for each other for ever. A worker that finds no descriptor for the first
// file of a group hands its blocks to the others and stops: fewer workers
// then share the descriptors; the last one fails a file only when it holds
// nothing else.
class SuppressionWriteBack::Worker {
public:
    // Runs one worker over `applying`'s files until none is left (or another
    // worker raised). What it raises, no memory for the worker's own lists
    // included, stops the others after their group and is kept for the
    // apply to report: nothing escapes a thread.
    static void serve(Applying& applying)
    {
        try {
            Worker(applying).run();
        } catch (...) {
            const std::lock_guard<std::mutex> hold(applying.mutex);
            if (!applying.raised)
                applying.raised = std::current_exception();
            applying.nextFile = applying.staged.size();  // the others stop after their group
            applying.handedBack.clear();
            --applying.active;
        }
    }

private:
    explicit Worker(Applying& applying) : m_applying(applying) {}

    void run()
    {
        while (!m_pending.empty() || take(true)) {
            std::vector<Prepared> group;
            bool retired = false;
            while (group.size() < m_applying.groupSize && (!m_pending.empty() || take(false))) {
                Prepared prepared;
                prepared.index = m_pending.front();
                const Step step = prepare(group.empty() ? m_applying.lockWait : m_applying.noWait, prepared);
                if (step == Step::busy && !group.empty())
                    break;  // the file starts the next group
                // Busy as the first of a group: the wait waits not at all
                // (a bound of 0), so the file is named once, not tried again.
                if (step == Step::busy)
                    outcome(prepared.index) = {Outcome::failed, lockTimeoutError};
                if (step == Step::starved) {
                    if (!group.empty())
                        break;  // the next group starts with it, once this one is let go
                    if ((retired = retire()))
                        break;
                    outcome(prepared.index) = {Outcome::failed, m_starvedError};
                }
                m_pending.pop_front();
                if (step == Step::ready)
                    group.push_back(std::move(prepared));
            }
            place(group);
            if (retired)
                break;
        }
        const std::lock_guard<std::mutex> hold(m_applying.mutex);
        m_applying.directories.take(m_directories);
    }

    // Takes the blocks of a file handed back, or of the next file. None
    // left: false, and when `last` the worker counts as stopped (in the
    // same step, so that no block is handed back to nobody).
    bool take(bool last)
    {
        const std::lock_guard<std::mutex> hold(m_applying.mutex);
        if (!m_applying.handedBack.empty()) {
            m_pending = std::move(m_applying.handedBack.back());
            m_applying.handedBack.pop_back();
            return true;
        }
        std::size_t& next = m_applying.nextFile;
        while (next < m_applying.staged.size() && !m_applying.firstOfFile[next]) ++next;
        if (next < m_applying.staged.size()) {
            m_pending.clear();
            for (std::uint32_t block = std::uint32_t(next++); block != Applying::noBlock;
                 block = m_applying.nextOfFile[block])
                m_pending.push_back(block);
            return true;
        }
        if (last)
            --m_applying.active;
        return false;
    }

    // Out of descriptors with nothing held: hands the pending blocks to the
    // other workers and stops, unless it is the only one left.
    bool retire()
    {
        const std::lock_guard<std::mutex> hold(m_applying.mutex);
        if (m_applying.active <= 1)
            return false;
        m_applying.handedBack.push_back(std::move(m_pending));
        m_pending.clear();
        --m_applying.active;
        m_applying.directories.take(m_directories);
        return true;
    }

    Outcome& outcome(std::size_t index) { return m_applying.outcomes[index]; }

    Step starved(int error)
    {
        m_starvedError = error;
        return Step::starved;
    }

    Step failed(std::size_t index, int error)
    {
        if (outOfDescriptors(error))
            return starved(error);
        outcome(index) = {Outcome::failed, error};
        return Step::failed;
    }

    // Locks the file of the pending block (waiting as `wait` allows) and
    // writes its new copy, started on its way to the disk; or appends the
    // block in place when the copy could not replace the file whole.
    Step prepare(LockWait& wait, Prepared& prepared)
    {
        const Staged& staged = m_applying.staged[prepared.index];
        int error = 0;
        unsigned mode = 0;
        bool withHeader = false;
        bool inPlace = false;
        switch (prepared.lock.lock(m_applying.writeBack.pathOf(staged), wait, error)) {
        case LockedFile::busy:
            return Step::busy;
        case LockedFile::failed:
            // Turned into a directory or a FIFO since it was read: changed,
            // as a file emptied is; one never read is only logged.
            if (error == notRegularFileError && !staged.existed) {
                outcome(prepared.index) = {Outcome::notRegular, error};
                return Step::skipped;
            }
            if (error == notRegularFileError)
                return failed(prepared.index, fileChangedError);
            // Its directory, or the file a link named, gone since it was read.
            return failed(prepared.index, error == ENOENT && staged.existed ? fileChangedError : error);
        case LockedFile::missing:
            // Gone since it was read: a new file would hold the block of
            // diagnostics that are no longer there.
            if (staged.existed)
                return failed(prepared.index, fileChangedError);
            prepared.create = true;
            withHeader = true;
            mode = m_applying.newMode;
            break;
        case LockedFile::locked:
            // Emptied since it was read: the block alone, or a new header,
            // would not be the file the diagnostics came from.
            if (staged.existed && prepared.lock.size() == 0)
                return failed(prepared.index, fileChangedError);
            if (!acceptsBlock(prepared.lock.descriptor(), prepared.lock.size())) {
                outcome(prepared.index) = {Outcome::oldFormat, 0};
                return Step::skipped;
            }
            withHeader = prepared.lock.size() == 0;
            mode = prepared.lock.mode();
            // A rename would give the block to this name only.
            inPlace = prepared.lock.linkCount() > 1;
            break;
        }
        // The copy of an existing file is its user's alone until it has
        // what the file carries (carryOver).
        if (!inPlace && !prepared.copy.create(prepared.lock.entry(),
                                              prepared.create ? std::string() : prepared.lock.copyName(),
                                              prepared.create ? mode : 0600, error)) {
            // A directory that takes no new file: the block goes in place,
            // as an append would have put it.
            if (prepared.create || (error != EACCES && error != EPERM))
                return failed(prepared.index, error);
            inPlace = true;
        }
        // A copy that cannot keep the file's owner and group would change
        // them: the block goes in place instead.
        if (!inPlace && !prepared.create &&
            !prepared.copy.keepOwner(prepared.lock.owner(), prepared.lock.group(), error)) {
            if (error != EPERM && error != EINVAL)
                return failed(prepared.index, error);
            prepared.copy.discard();
            inPlace = true;
        }
        const int staging = m_applying.staging;
        if (inPlace)
            return appendInPlace(prepared, withHeader);
        std::uint64_t size = 0;
        const bool written =
            (!withHeader || prepared.copy.copyFrom(staging, headerOffset, headerLength, error)) &&
            (prepared.create || prepared.copy.copyFrom(prepared.lock.descriptor(), 0, prepared.lock.size(), error)) &&
            prepared.copy.copyFrom(staging, staged.offset, staged.length, error);
        if (!written) {
            prepared.copy.discard();
            return failed(prepared.index, error);
        }
        // A writer that does not lock changed the file while it was copied:
        // the copy would lose what it wrote.
        if (!prepared.create &&
            (!descriptorFileSize(prepared.lock.descriptor(), size) || size != prepared.lock.size())) {
            prepared.copy.discard();
            return failed(prepared.index, fileChangedError);
        }
        // Extended attributes, access list, security label, set-id bits:
        // a copy that cannot carry them all would drop some, or widen a
        // permission; the block goes in place instead.
        if (!prepared.create && !prepared.copy.carryOver(prepared.lock.descriptor(), prepared.lock.mode(),
                                                         prepared.lock.owner(), prepared.lock.group(), error)) {
            prepared.copy.discard();
            return appendInPlace(prepared, withHeader);
        }
        startWritingOut(prepared.copy.descriptor());
        prepared.withHeader = withHeader;
        return Step::ready;
    }

    // Appends the pending block (after the header when `withHeader`) to the
    // locked file in place, whole or not at all.
    Step appendInPlace(Prepared& prepared, bool withHeader)
    {
        const Staged& staged = m_applying.staged[prepared.index];
        std::vector<std::pair<std::uint64_t, std::uint64_t>> parts;
        if (withHeader)
            parts.emplace_back(headerOffset, headerLength);
        parts.emplace_back(staged.offset, staged.length);
        int error = 0;
        if (!prepared.lock.appendInPlace(m_applying.staging, parts, error))
            return failed(prepared.index, error);
        outcome(prepared.index) = {Outcome::applied, 0};
        return Step::done;
    }

    // Puts the group's copies in place once all their data is on the disk:
    // a power loss never leaves a renamed copy without its bytes. The
    // group is synced together (one sync of the file system for all its
    // copies, not one after another for each): a copy whose sync failed is
    // discarded and its file left as it was.
    void place(std::vector<Prepared>& group)
    {
        SyncGroup sync;
        for (const Prepared& prepared : group) sync.add(prepared.copy.descriptor(), prepared.lock.entry().path());
        const std::vector<int> errors = sync.writeOut();
        std::size_t kept = 0;
        for (std::size_t i = 0; i < group.size(); ++i) {
            if (errors[i] != 0)
                outcome(group[i].index) = {Outcome::failed, errors[i]};
            else if (kept++ != i)
                group[kept - 1] = std::move(group[i]);
        }
        group.resize(kept);  // the failed copies are discarded, their locks released

        int error = 0;

        std::vector<std::size_t> again;
        for (Prepared& prepared : group) {
            const EntryName& entry = prepared.lock.entry();
            bool existed = false;
            const bool placed = prepared.create ? prepared.copy.createAt(entry, existed, error)
                                                : prepared.copy.replace(entry, error);
            if (placed) {
                outcome(prepared.index) = {Outcome::applied, 0};
                keepDirectory(entry);
            } else if (existed && ++m_created[prepared.index] < createRounds) {
                again.push_back(prepared.index);  // another run created it meanwhile: append to that
            } else if (!prepared.create && (error == EPERM || error == EACCES)) {
                // A directory that lets no entry be replaced or removed
                // (append-only), or a file of another user in a sticky
                // directory: the block goes in place, as for a directory
                // that refuses new files.
                prepared.copy.discard();
                if (appendInPlace(prepared, prepared.withHeader) == Step::starved)
                    outcome(prepared.index) = {Outcome::failed, m_starvedError};
            } else {
                outcome(prepared.index) = {Outcome::failed, error};
            }
        }
        group.clear();
        m_pending.insert(m_pending.begin(), again.begin(), again.end());
    }

    // Keeps the directory `entry` was renamed into, to sync it once the
    // renames are done. Each holds a descriptor: past a group's worth, the
    // ones kept are synced now and let go.
    void keepDirectory(const EntryName& entry)
    {
        m_directories.add(entry);
        if (m_directories.size() <= m_applying.groupSize)
            return;
        const std::vector<std::pair<std::string, int>> failed = m_directories.sync();
        if (!failed.empty()) {
            const std::lock_guard<std::mutex> hold(m_applying.mutex);
            m_applying.unsynced.insert(m_applying.unsynced.end(), failed.begin(), failed.end());
        }
    }

    Applying& m_applying;
    std::deque<std::size_t> m_pending;  // this worker's blocks, in order
    std::map<std::size_t, int> m_created;  // times a block met its file created meanwhile
    int m_starvedError = 0;
    DirectorySync m_directories;
};

bool SuppressionWriteBack::apply()
{
    Applying applying(*this, m_staging, newFileMode(), m_lockWait);

    // As many workers, and files per group, as the descriptors the process
    // may still open allow, down to one file at a time.
    const std::size_t files = std::max<std::size_t>(1, freeDescriptorCount() / descriptorsPerFile);
    const std::size_t workers = std::max<std::size_t>(1, std::min({workerCount, applying.files, files}));
    applying.groupSize = std::max<std::size_t>(1, std::min(groupSize, files / workers));

    // The threads inherit the signal mask of this one: the termination
    // signals held over the apply stay held in them too.
    std::vector<std::thread> threads;
    applying.active = 1;
    for (std::size_t i = 1; i < workers; ++i) {
        try {
            {
                const std::lock_guard<std::mutex> hold(applying.mutex);
                ++applying.active;
            }
            threads.emplace_back([&applying] { Worker::serve(applying); });
        } catch (const std::exception&) {  // no thread, or no memory for one
            const std::lock_guard<std::mutex> hold(applying.mutex);
            --applying.active;
            break;  // fewer workers do the same work
        }
    }
    Worker::serve(applying);
    for (std::thread& thread : threads) thread.join();

    // Out of memory, the workers stopped: the baseline holds the run all
    // the same, so each file not written back is named like any other that
    // failed, with the system's reason.
    if (applying.raised) {
        try {
            std::rethrow_exception(applying.raised);
        } catch (const std::bad_alloc&) {
            applying.raised = nullptr;
            for (Outcome& outcome : applying.outcomes)
                if (outcome.kind == Outcome::pending)
                    outcome = {Outcome::failed, ENOMEM};
        } catch (...) {
        }
    }

    bool allApplied = true;
    for (std::size_t i = 0; i < m_staged.size(); ++i) {
        report(pathOf(m_staged[i]), applying.outcomes[i]);
        allApplied = allApplied && applying.outcomes[i].kind != Outcome::failed;
    }
    if (applying.raised)
        std::rethrow_exception(applying.raised);
    // The new names reach the disk too, once per directory; the blocks are
    // in place already, so a failure here is only logged.
    std::vector<std::pair<std::string, int>> unsynced = std::move(applying.unsynced);
    for (const auto& failed : applying.directories.sync()) unsynced.push_back(failed);
    for (const auto& [path, error] : unsynced)
        m_log.logPair("WARNING: Unable to sync the directory of : ", path + ": " + fileErrorText(error));
    return allApplied;
}

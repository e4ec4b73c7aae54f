#include "driver/suppress/SuppressionWriteBack.h"

#include "config/product/EncodingConversions.h"
#include "diagnostics/ErrorFileExceptions.h"
#include "diagnostics/ErrorFileFormat.h"
#include "diagnostics/M_OutputRecords.h"
#include "diagnostics/R_Writer.h"
#include "driver/log/DriverLog.h"
#include "platform/FileRewrite.h"
#include "platform/RegularFile.h"
#include "platform/ResourceShortage.h"
#include "platform/TempFile.h"

#include "core/PathUtils.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <iostream>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

// The staging file begins with the header of a new diagnostics file, copied
// in front of the block of a file that is created or was empty.
constexpr std::uint64_t headerOffset = 0;
constexpr std::uint64_t headerLength = 8;

// Files applied together by one worker: their copies are written out to the
// disk side by side before the first is waited for. Bounded, as each holds
// two descriptors (a process allowed fewer makes smaller groups).
constexpr std::size_t groupSize = 16;

// The workers of the apply. The files are independent, and most of the time
// of each goes to the kernel (creating, writing, renaming, freeing the old
// copy), which works on several at once.
constexpr std::size_t workerCount = 8;

}  // namespace

struct SuppressionWriteBack::Prepared {
    std::size_t index = 0;
    LockedFile lock;
    FileCopy copy;
    bool create = false;  // the file was missing: the copy becomes it
};

SuppressionWriteBack::SuppressionWriteBack(DriverLog& log) : m_log(log) {}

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
    if (!openAnonymousTempFile(directory, "odlwb", m_staging, error)) {
        failOnResourceShortage(error, "create a temporary file in", directory);
        throw M_BadFileOpenException(directory);
    }
    m_writer.reset(new R_Writer(directory));
    if (!m_writer->openForAppendTo(m_staging))
        throw M_BadFileOpenException(directory);
    writeErrorFileHeader(*m_writer);
}

void SuppressionWriteBack::begin(const std::string& errFileName)
{
    m_current = Staged();
    m_current.path = toProductEncoding(errFileName);
    m_current.offset = m_writer->writtenSinceOpen();
    // Each block numbers its file names and locations afresh.
    m_writer->restartNumbering();
    try {
        writeBlockStart(*m_writer);
    } catch (const R_WritingException&) {
        m_writer->abandon();
        stagingFailed();
    }
}

void SuppressionWriteBack::add(const U_RefPtr<M_SuppressionRecord>& record)
{
    R_Writer& writer = *m_writer;
    try {
        writer.writeByte(recordTagSuppressionRecord);
        // The record as the Part's writer sends it: kind 2, no covered end.
        writeSuppressionRecordBody(writer, record);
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
    const int error = m_writer ? m_writer->error() : 0;
    throw R_WritingException("Cannot write the staged suppressions in '" + m_stagingDirectory
                             + "': " + (error != 0 ? fileErrorText(error) : std::string("write failed"))
                             + " - nothing was stored and no error file was changed.");
}

void SuppressionWriteBack::end(const M_InputTarn* read)
{
    if (m_writer->failed())
        stagingFailed();
    m_current.length = m_writer->writtenSinceOpen() - m_current.offset;

    bool keep = false;
    if (read) {
        // Just read whole: a regular file whose format the reader knows (the
        // apply looks at the file again under its lock).
        keep = acceptsFormat(m_current.path, read->format());
    } else {
        int descriptor = -1;
        int error = 0;
        if (openRegularFile(m_current.path, descriptor, error)) {
            closeDescriptor(descriptor);
            m_log.logPair("WARNING: Error file could not be read, not updated : ",
                          m_current.path + ": not a readable diagnostics file");
        } else if (error == ENOENT) {
            keep = true;  // created with its header
        } else {
            m_log.logPair("WARNING: Error file could not be read, not updated : ",
                          m_current.path + ": " + fileErrorText(error));
        }
    }
    if (keep)
        m_staged.push_back(m_current);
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
// after the other), the next file to take, and each block's outcome (each
// written only by the worker that has its file).
struct SuppressionWriteBack::Applying {
    Applying(const std::vector<Staged>& blocks, int stagingFile, unsigned mode)
        : staged(blocks), staging(stagingFile), newMode(mode), outcomes(blocks.size())
    {
        std::map<std::string, std::size_t> fileOf;
        for (std::size_t i = 0; i < staged.size(); ++i) {
            const auto [at, added] = fileOf.emplace(staged[i].path, files.size());
            if (added)
                files.emplace_back();
            files[at->second].push_back(i);
        }
    }

    const std::vector<Staged>& staged;
    int staging;
    unsigned newMode;  // of a file the apply creates
    std::vector<std::vector<std::size_t>> files;
    std::atomic<std::size_t> nextFile{0};
    std::vector<Outcome> outcomes;

    std::mutex mutex;  // guards what follows
    std::size_t held = 0;      // files whose descriptors the workers hold
    std::size_t releases = 0;  // times a worker let some go
    std::condition_variable descriptorsFreed;
    std::map<std::string, std::string> directories;  // one file of each directory written
    std::exception_ptr raised;
};

// One worker: takes files from the shared list and applies their blocks in
// groups. It waits for a lock only while it holds none (the first file of a
// group); the others are only tried, and one found busy starts the next
// group. So two runs (or two workers) locking in different orders never wait
// for each other for ever.
class SuppressionWriteBack::Worker {
public:
    explicit Worker(Applying& applying) : m_applying(applying) {}

    // Applies files until none is left (or another worker raised).
    void run()
    {
        try {
            while (fill()) {
                std::vector<Prepared> group;
                while (group.size() < groupSize && fill()) {
                    Prepared prepared;
                    prepared.index = m_pending.front();
                    const std::size_t seen = releases();
                    const Step step = attempt(group.empty(), prepared);
                    if (step == Step::busy || (step == Step::starved && waitForDescriptors(seen)))
                        break;  // the file starts the next group
                    m_pending.pop_front();
                    if (step == Step::ready)
                        group.push_back(std::move(prepared));
                }
                place(group);
                group.clear();
                letGroupGo();
            }
            const std::lock_guard<std::mutex> hold(m_applying.mutex);
            m_applying.directories.insert(m_directories.begin(), m_directories.end());
        } catch (...) {
            letGroupGo();  // its files were let go on the way out
            const std::lock_guard<std::mutex> hold(m_applying.mutex);
            if (!m_applying.raised)
                m_applying.raised = std::current_exception();
            m_applying.nextFile = m_applying.files.size();  // the others stop after their group
        }
    }

private:
    // True when a block is pending, taking the next file's when none is.
    bool fill()
    {
        if (m_pending.empty()) {
            const std::size_t file = m_applying.nextFile++;
            if (file < m_applying.files.size())
                m_pending.assign(m_applying.files[file].begin(), m_applying.files[file].end());
        }
        return !m_pending.empty();
    }

    Outcome& outcome(std::size_t index) { return m_applying.outcomes[index]; }

    // The files the workers' groups hold (two descriptors each): a worker
    // that runs out of descriptors waits for another to let a group go.
    std::size_t releases()
    {
        const std::lock_guard<std::mutex> hold(m_applying.mutex);
        return m_applying.releases;
    }
    void changeHeld(std::ptrdiff_t files)
    {
        const std::lock_guard<std::mutex> hold(m_applying.mutex);
        m_applying.held = std::size_t(std::ptrdiff_t(m_applying.held) + files);
        if (files < 0) {
            ++m_applying.releases;
            m_applying.descriptorsFreed.notify_all();
        }
    }
    // Waits until a worker lets a group go, or has since `seen`; false when
    // no group is held, so that nothing will be let go.
    bool waitForDescriptors(std::size_t seen)
    {
        std::unique_lock<std::mutex> hold(m_applying.mutex);
        m_applying.descriptorsFreed.wait(hold,
                                         [&] { return m_applying.releases != seen || m_applying.held == 0; });
        return m_applying.releases != seen;
    }

    // prepare, counting the file among those held once it is ready.
    Step attempt(bool wait, Prepared& prepared)
    {
        const Step step = prepare(wait, prepared);
        if (step == Step::ready) {
            changeHeld(1);
            ++m_held;
        }
        return step;
    }
    // After the group's files were let go: no longer counted as held.
    void letGroupGo()
    {
        if (m_held > 0)
            changeHeld(-std::ptrdiff_t(m_held));
        m_held = 0;
    }

    // Out of descriptors: with others held by this worker's group, the file
    // waits for the next group, which starts with it (busy); as the first
    // of a group, it fails unless another worker lets some go (starved).
    Step starved(std::size_t index, bool wait, int error)
    {
        if (!wait)
            return Step::busy;
        outcome(index) = {Outcome::failed, error};
        return Step::starved;
    }

    // Locks the file of the pending block (waiting when `wait`) and writes
    // its new copy, started on its way to the disk.
    Step prepare(bool wait, Prepared& prepared)
    {
        const Staged& staged = m_applying.staged[prepared.index];
        int error = 0;
        unsigned mode = 0;
        bool withHeader = false;
        switch (prepared.lock.lock(staged.path, wait, error)) {
        case LockedFile::busy:
            return Step::busy;
        case LockedFile::failed:
            if (outOfDescriptors(error))
                return starved(prepared.index, wait, error);
            outcome(prepared.index) = {error == notRegularFileError ? Outcome::notRegular : Outcome::failed, error};
            return error == notRegularFileError ? Step::skipped : Step::failed;
        case LockedFile::missing:
            prepared.create = true;
            withHeader = true;
            mode = m_applying.newMode;
            break;
        case LockedFile::locked:
            if (!acceptsBlock(prepared.lock.descriptor(), prepared.lock.size())) {
                outcome(prepared.index) = {Outcome::oldFormat, 0};
                return Step::skipped;
            }
            withHeader = prepared.lock.size() == 0;
            mode = prepared.lock.mode();
            break;
        }
        const int staging = m_applying.staging;
        const bool written =
            prepared.copy.create(staged.path, mode, error) &&
            (!withHeader || prepared.copy.copyFrom(staging, headerOffset, headerLength, error)) &&
            (prepared.create || prepared.copy.copyFrom(prepared.lock.descriptor(), 0, prepared.lock.size(), error)) &&
            prepared.copy.copyFrom(staging, staged.offset, staged.length, error);
        if (!written) {
            prepared.copy.discard();
            if (outOfDescriptors(error))
                return starved(prepared.index, wait, error);
            outcome(prepared.index) = {Outcome::failed, error};
            return Step::failed;
        }
        startWritingOut(prepared.copy.descriptor());
        return Step::ready;
    }

    // Puts the group's copies in place once all their data is on the disk:
    // a power loss never leaves a renamed copy without its bytes.
    void place(std::vector<Prepared>& group)
    {
        int error = 0;
        for (auto prepared = group.begin(); prepared != group.end();) {
            if (waitWrittenOut(prepared->copy.descriptor(), error)) {
                ++prepared;
                continue;
            }
            outcome(prepared->index) = {Outcome::failed, error};
            prepared = group.erase(prepared);  // its copy is discarded, its lock released
        }

        std::vector<std::size_t> again;
        for (Prepared& prepared : group) {
            const std::string& path = m_applying.staged[prepared.index].path;
            bool existed = false;
            const bool placed = prepared.create ? prepared.copy.createAt(path, existed, error)
                                                : prepared.copy.replace(path, error);
            if (placed) {
                outcome(prepared.index) = {Outcome::applied, 0};
                m_directories.emplace(pathDirName(path), path);
            } else if (existed) {
                again.push_back(prepared.index);  // another run created it meanwhile: append to that
            } else {
                outcome(prepared.index) = {Outcome::failed, error};
            }
        }
        m_pending.insert(m_pending.begin(), again.begin(), again.end());
    }

    Applying& m_applying;
    std::deque<std::size_t> m_pending;  // this worker's blocks, in order
    std::size_t m_held = 0;             // files of its group counted as held
    std::map<std::string, std::string> m_directories;
};

bool SuppressionWriteBack::apply()
{
    Applying applying(m_staged, m_staging, newFileMode());

    // The threads inherit the signal mask of this one: the termination
    // signals held over the apply stay held in them too.
    std::vector<std::thread> threads;
    const std::size_t workers = std::min(workerCount, applying.files.size());
    for (std::size_t i = 1; i < workers; ++i) {
        try {
            threads.emplace_back([&applying] { Worker(applying).run(); });
        } catch (const std::system_error&) {
            break;  // fewer workers do the same work
        }
    }
    Worker(applying).run();
    for (std::thread& thread : threads) thread.join();

    bool allApplied = true;
    for (std::size_t i = 0; i < m_staged.size(); ++i) {
        report(m_staged[i].path, applying.outcomes[i]);
        allApplied = allApplied && applying.outcomes[i].kind != Outcome::failed;
    }
    if (applying.raised)
        std::rethrow_exception(applying.raised);
    // The new names reach the disk too, once per directory; the blocks are
    // in place already, so a failure here is only logged.
    int error = 0;
    for (const auto& [directory, path] : applying.directories)
        if (!syncDirectoryOf(path, error))
            m_log.logPair("WARNING: Unable to sync the directory of : ", path + ": " + fileErrorText(error));
    return allApplied;
}

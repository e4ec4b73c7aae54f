#include "driver/suppress/SuppressionWriteBack.h"

#include "config/product/EncodingConversions.h"
#include "diagnostics/ErrorFileExceptions.h"
#include "diagnostics/ErrorFileFormat.h"
#include "diagnostics/M_OutputRecords.h"
#include "diagnostics/R_Writer.h"
#include "driver/log/DriverLog.h"
#include "platform/FileRewrite.h"
#include "platform/RegularFile.h"
#include "platform/TempFile.h"

#include "core/PathUtils.h"

#include <deque>
#include <map>
#include <iostream>

namespace {

// The staging file begins with the header of a new diagnostics file, copied
// in front of the block of a file that is created or was empty.
constexpr std::uint64_t headerOffset = 0;
constexpr std::uint64_t headerLength = 8;

// Files applied together: their copies are written out to the disk side by
// side before the first is waited for. Bounded, as each holds two
// descriptors.
constexpr std::size_t groupSize = 64;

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
    if (!openAnonymousTempFile(directory, "odlwb", m_staging))
        throw M_BadFileOpenException(directory);
    R_Writer header(directory);
    if (!header.openForAppendTo(m_staging))
        throw M_BadFileOpenException(directory);
    writeErrorFileHeader(header);
    if (!header.close())
        throw R_WritingException();
}

void SuppressionWriteBack::begin(const std::string& errFileName)
{
    m_current = Staged();
    m_current.path = toProductEncoding(errFileName);
    m_writer.reset(new R_Writer(m_current.path));
    if (!m_writer->openForAppendTo(m_staging) || !m_writer->sizeAtOpen(m_current.offset)) {
        m_writer.reset();
        throw M_BadFileOpenException(m_current.path);
    }
    writeBlockStart(*m_writer);
}

void SuppressionWriteBack::add(const U_RefPtr<M_SuppressionRecord>& record)
{
    R_Writer& writer = *m_writer;
    try {
        writer.writeByte(recordTagSuppressionRecord);
        // The record as the Part's writer sends it: kind 2, no covered end.
        writeSuppressionRecordBody(writer, record);
    } catch (...) {
        writer.abandon();
        throw;
    }
}

void SuppressionWriteBack::end(const M_InputTarn* read)
{
    const bool written = m_writer->close();
    m_writer.reset();
    if (!written)
        throw R_WritingException();
    std::uint64_t size = 0;
    if (!descriptorFileSize(m_staging, size))
        throw R_WritingException();
    m_current.length = size - m_current.offset;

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

bool SuppressionWriteBack::acceptsBlock(const std::string& path, int descriptor, std::uint64_t size)
{
    if (size == 0)
        return true;
    unsigned char lead[4] = {0, 0, 0, 0};
    std::size_t got = 0;
    int error = 0;
    std::uint32_t versionId = 0;
    if (readAt(descriptor, 0, lead, sizeof lead, got, error))
        for (std::size_t i = 0; i < got; ++i) versionId |= static_cast<std::uint32_t>(lead[i]) << (8 * i);
    // A file too short to hold a version id has no format.
    return acceptsFormat(path, got == sizeof lead ? errorFileFormatOf(versionId) : errorFileFormatUnknown);
}

bool SuppressionWriteBack::acceptsFormat(const std::string& path, std::uint32_t format)
{
    if (format == errorFileFormatTagged)
        return true;
    m_log.logPair("WARNING: Error file in an old format, not updated : ", path);
    return false;
}

void SuppressionWriteBack::fail(const std::string& path, int error)
{
    const std::string text = "Cannot write error file '" + path + "': " + fileErrorText(error) +
                             " - the file was left as it was.";
    m_log.logString(text);
    std::cerr << text << std::endl;
}

SuppressionWriteBack::Step SuppressionWriteBack::prepare(const Staged& staged, bool wait, Prepared& prepared)
{
    int error = 0;
    unsigned mode = 0;
    bool withHeader = false;
    switch (prepared.lock.lock(staged.path, wait, error)) {
    case LockedFile::busy:
        return Step::busy;
    case LockedFile::failed:
        if (error == notRegularFileError) {
            m_log.logPair("WARNING: Error file could not be read, not updated : ",
                          staged.path + ": " + fileErrorText(error));
            return Step::skipped;
        }
        fail(staged.path, error);
        return Step::failed;
    case LockedFile::missing:
        prepared.create = true;
        withHeader = true;
        mode = newFileMode();
        break;
    case LockedFile::locked:
        if (!acceptsBlock(staged.path, prepared.lock.descriptor(), prepared.lock.size()))
            return Step::skipped;
        withHeader = prepared.lock.size() == 0;
        mode = prepared.lock.mode();
        break;
    }
    const bool written =
        prepared.copy.create(staged.path, mode, error) &&
        (!withHeader || prepared.copy.copyFrom(m_staging, headerOffset, headerLength, error)) &&
        (prepared.create || prepared.copy.copyFrom(prepared.lock.descriptor(), 0, prepared.lock.size(), error)) &&
        prepared.copy.copyFrom(m_staging, staged.offset, staged.length, error);
    if (!written) {
        prepared.copy.discard();
        fail(staged.path, error);
        return Step::failed;
    }
    startWritingOut(prepared.copy.descriptor());
    return Step::ready;
}

bool SuppressionWriteBack::apply()
{
    bool allApplied = true;
    std::deque<std::size_t> pending;
    for (std::size_t i = 0; i < m_staged.size(); ++i) pending.push_back(i);

    std::map<std::string, std::string> directories;  // one file of each directory written
    while (!pending.empty()) {
        // Lock and copy a group: only its first file is waited for, so that
        // no lock is waited for while others are held (two runs locking in
        // different orders would wait for each other for ever).
        std::vector<Prepared> group;
        while (!pending.empty() && group.size() < groupSize) {
            Prepared prepared;
            prepared.index = pending.front();
            const Step step = prepare(m_staged[prepared.index], group.empty(), prepared);
            if (step == Step::busy)
                break;
            pending.pop_front();
            if (step == Step::ready)
                group.push_back(std::move(prepared));
            else if (step == Step::failed)
                allApplied = false;
        }

        // Every copy's data reaches the disk before any is put in place: a
        // power loss never leaves a renamed copy without its bytes.
        int error = 0;
        for (auto prepared = group.begin(); prepared != group.end();) {
            if (waitWrittenOut(prepared->copy.descriptor(), error)) {
                ++prepared;
                continue;
            }
            fail(m_staged[prepared->index].path, error);
            allApplied = false;
            prepared = group.erase(prepared);  // its copy is discarded, its lock released
        }

        std::vector<std::size_t> again;
        for (Prepared& prepared : group) {
            const std::string& path = m_staged[prepared.index].path;
            bool existed = false;
            const bool placed = prepared.create ? prepared.copy.createAt(path, existed, error)
                                                : prepared.copy.replace(path, error);
            if (placed) {
                directories.emplace(pathDirName(path), path);
            } else if (existed) {
                again.push_back(prepared.index);  // another run created it meanwhile: append to that
            } else {
                fail(path, error);
                allApplied = false;
            }
        }
        pending.insert(pending.begin(), again.begin(), again.end());
    }
    // The new names reach the disk too, once per directory; the blocks are
    // in place already, so a failure here is only logged.
    int error = 0;
    for (const auto& [directory, path] : directories)
        if (!syncDirectoryOf(path, error))
            m_log.logPair("WARNING: Unable to sync the directory of : ", path + ": " + fileErrorText(error));
    return allApplied;
}

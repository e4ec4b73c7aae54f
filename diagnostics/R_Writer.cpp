/*
 * Implements the buffered writer's opening, closing, flushing and giving up of a block. Bytes
 * collect in m_pending until it holds flushThreshold bytes or the writer closes; flushPending then
 * hands them to fwrite and adds them to m_written. A failed flush or fflush calls abandon, which
 * truncates the stream back to its size at opening and sets m_failed, so every later write throws.
 * openWith resets the counters and the error but not the intern tables; restartNumbering replaces
 * those.
 */
#include "diagnostics/R_Writer.h"

#include "diagnostics/ErrorFileExceptions.h"
#include "platform/FileTruncate.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

R_Writer::R_Writer(const std::string& fileName)
    : m_file(fileName), m_tables(new WriterInternTables()), m_pending(new char[flushThreshold])
{
}

R_Writer::~R_Writer()
{
    if (m_file.isOpen()) close();
}

bool R_Writer::openWith(const char* mode, int descriptor)
{
    if (m_file.isOpen()) close();
    if (!(descriptor >= 0 ? m_file.openDuplicate(descriptor, mode) : m_file.open(mode))) {
        m_error = m_file.openError();
        return false;
    }
    // A reopened writer starts clean: the buffer, byte count, failure and error of the file before
    // are dropped.
    m_pendingSize = 0;
    m_written = 0;
    m_failed = false;
    m_error = 0;
    return true;
}

void R_Writer::restartNumbering()
{
    m_tables = U_CountedPtr<WriterInternTables>(new WriterInternTables());
}

bool R_Writer::openForAppendTo(int descriptor)
{
    return openWith("ab", descriptor);
}

bool R_Writer::openForWrite()
{
    return openWith("wb");
}

bool R_Writer::openForAppend()
{
    // Read access as well, so that the caller can look at the header; every
    // write still goes to the end of the file.
    return openWith("a+b");
}

bool R_Writer::sizeAtOpen(std::uint64_t& size) const
{
    return m_file.isOpen() && m_file.sizeAtOpen(size);
}

std::string R_Writer::leadingBytes(std::size_t count)
{
    std::string bytes;
    std::FILE* const stream = m_file.stream();
    std::uint64_t size = 0;
    // The bytes show the file as it was only while this writer has neither written nor buffered
    // anything; otherwise, or when the size cannot be known, the result is empty.
    if (!stream || !m_file.sizeAtOpen(size) || m_written > 0 || m_pendingSize > 0) return bytes;
    if (std::fseek(stream, 0, SEEK_SET) != 0) return bytes;
    bytes.resize(count);
    std::size_t got = std::fread(&bytes[0], 1, count, stream);
    bytes.resize(got);
    // A short read leaves the end-of-file flag set on the stream; it is cleared so that it does
    // not linger.
    std::clearerr(stream);
    // A write may follow a read only after a positioning call.
    std::fseek(stream, 0, SEEK_END);
    return bytes;
}

bool R_Writer::flushPending()
{
    if (m_pendingSize == 0) return true;
    std::size_t size = m_pendingSize;
    std::size_t allowed = size;
    // Under a test limit, only the bytes that keep the file within m_writeLimit are written: with
    // 10 written, a limit of 12 and 5 buffered, allowed is 2, put is at most 2, and the error
    // becomes EFBIG.
    if (m_written + size > m_writeLimit) allowed = m_writeLimit > m_written ? m_writeLimit - m_written : 0;
    errno = 0;
    std::size_t put = allowed > 0 ? std::fwrite(m_pending.get(), 1, allowed, m_file.stream()) : 0;
    m_written += put;
    // The buffer is emptied even on failure; every caller then abandons the block, so the lost
    // bytes never count as written.
    m_pendingSize = 0;
    // Only the first error is kept.
    if (put != size && m_error == 0) m_error = allowed < size ? EFBIG : errno;
    return put == size;
}

void R_Writer::abandon()
{
    m_pendingSize = 0;
    std::uint64_t size = 0;
    // Nothing is truncated unless bytes reached the C library and the size at opening is known.
    if (m_file.isOpen() && m_file.sizeAtOpen(size) && m_written > 0) truncateStream(m_file.stream(), size);
    m_written = 0;
    m_failed = true;
}

bool R_Writer::close()
{
    if (!m_file.isOpen()) return false;
    // A writer that failed earlier neither flushes nor fflushes; abandon has already cut its file
    // back.
    bool ok = !m_failed;
    if (ok && !flushPending()) {
        abandon();
        ok = false;
    }
    errno = 0;
    if (ok && std::fflush(m_file.stream()) != 0) {
        if (m_error == 0) m_error = errno;
        abandon();
        ok = false;
    }
    // The file is closed whatever happened before, and a failing close also makes the result
    // false.
    if (!m_file.close()) ok = false;
    m_pendingSize = 0;
    return ok;
}

void R_Writer::writeRawFlushing(const void* buffer, std::int32_t count)
{
    if (count == 0) return;
    // A count of 0 returns before these checks, so an empty write succeeds even with no open file.
    if (!m_file.isOpen() || m_failed || count < 0) throw R_WritingException();
    // The buffer is filled and handed on as often as the bytes fill it.
    const char* bytes = static_cast<const char*>(buffer);
    std::size_t left = static_cast<std::size_t>(count);
    while (left > 0) {
        // Each pass copies at most what the buffer has room for: 70000 bytes into an empty
        // 65536-byte buffer fill it, flush it, then leave 4464 buffered.
        const std::size_t part = std::min(left, flushThreshold - m_pendingSize);
        std::memcpy(m_pending.get() + m_pendingSize, bytes, part);
        m_pendingSize += part;
        bytes += part;
        left -= part;
        if (m_pendingSize == flushThreshold && !flushPending()) {
            abandon();
            throw R_WritingException();
        }
    }
}

void R_Writer::writeString(const std::string& text)
{
    writeInt(static_cast<std::uint32_t>(text.size()));
    writeRaw(text.data(), static_cast<std::int32_t>(text.size()));
}

void R_Writer::writeCString(const char* text)
{
    std::size_t length = std::strlen(text);
    writeInt(static_cast<std::uint32_t>(length));
    writeRaw(text, static_cast<std::int32_t>(length));
}

void R_Writer::writeBytes(const void* buffer, std::uint32_t count)
{
    writeInt(count);
    writeRaw(buffer, static_cast<std::int32_t>(count));
}

void writeBool(R_Writer& writer, bool value)
{
    writer.writeByte(value ? 1 : 0);
}

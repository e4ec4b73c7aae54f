#pragma once
// Byte-level writer of the diagnostics file: bytes, flags, little-endian
// 32-bit integers, texts and C strings, written through a buffer of its own
// to a C stream. Beside the file it owns the intern tables that number the
// identifiers, file names and locations of the block it writes (see
// R_WriterReferences.h for the reference writers).
//
// A writer writes one block per opened file. Should a write fail, or should
// a record be left unfinished, the file is cut back to the size it had when
// the writer opened it: a failed append never leaves a partial block behind.

#include "config/files/U_Filename.h"
#include "core/U_CountedPtr.h"
#include "diagnostics/LocationIndexTable.h"
#include "diagnostics/R_BinaryFile.h"
#include "diagnostics/U_Identifier.h"
#include "diagnostics/U_LocationData.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

// The numbering of one block: each key gets the next index (the number of
// keys numbered before it) when it is first written.
struct WriterInternTables {
    // Identifiers by their interned pointer (equal texts share one pointer).
    std::map<U_Identifier, std::uint32_t> identifiers;
    // File names by their full path's store entry.
    std::map<U_Filename, std::uint32_t> filenames;
    // Locations by object identity; the table keeps them alive.
    LocationIndexTable locations;
};

class R_Writer {
public:
    // Copies the name (already in the product's encoding); opens nothing.
    explicit R_Writer(const std::string& fileName);
    // Closes a file that is still open (see close()), then releases the tables.
    ~R_Writer();

    R_Writer(const R_Writer&) = delete;
    R_Writer& operator=(const R_Writer&) = delete;

    // Creates a new, empty file; false when it cannot be opened.
    bool openForWrite();
    // Opens the file for writing at its end, creating it when it is missing;
    // false when it cannot be opened.
    bool openForAppend();
    // Writes at the end of the file open on `descriptor` (the writer's name
    // is then only a label): a block added to a file that holds other
    // blocks. False when no stream can be made for it.
    bool openForAppendTo(int descriptor);
    // Writes what is still buffered and closes the file. False when no file
    // was open, or when writing or closing failed; the file is then cut back
    // to its size at opening.
    bool close();
    bool isOpen() const { return m_file.isOpen(); }

    // The size of the file when it was opened; false when it cannot be known
    // (the file is no regular file).
    bool sizeAtOpen(std::uint64_t& size) const;
    // Up to `count` bytes from the start of a file opened for appending,
    // as they were before this writer wrote anything.
    std::string leadingBytes(std::size_t count);

    // Writes `count` bytes (nothing for 0). Raises R_WritingException when no
    // file is open, when the writer has failed before, or when the C library
    // does not take the bytes (the file is then cut back, see above).
    void writeRaw(const void* buffer, std::int32_t count)
    {
        // Most writes only go into the buffer: done here, without a call
        // (a copy of a known small size, for a byte or a number).
        if (count > 0 && !m_failed && m_file.isOpen() && std::size_t(count) < flushThreshold - m_pendingSize) {
            std::memcpy(m_pending.get() + m_pendingSize, buffer, static_cast<std::size_t>(count));
            m_pendingSize += static_cast<std::size_t>(count);
            return;
        }
        writeRawFlushing(buffer, count);
    }
    void writeByte(std::uint8_t value) { writeRaw(&value, 1); }
    // Four bytes, least significant first.
    void writeInt(std::uint32_t value)
    {
        const unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                        static_cast<unsigned char>(value >> 16),
                                        static_cast<unsigned char>(value >> 24)};
        writeRaw(bytes, 4);
    }
    // u32 length (the string's size), then its bytes, NUL bytes included.
    void writeString(const std::string& text);
    // u32 length (the bytes before the first NUL), then those bytes.
    void writeCString(const char* text);
    // u32 n, then n bytes.
    void writeBytes(const void* buffer, std::uint32_t count);

    WriterInternTables& tables() { return *m_tables; }
    // Starts the numbering afresh, for a new block written by the same
    // writer (the tables of the block before are let go).
    void restartNumbering();
    // The bytes written since the file was opened, buffered ones included.
    std::uint64_t writtenSinceOpen() const { return m_written + m_pendingSize; }

    // Gives up the block: the file is cut back to its size at opening and
    // every later write raises R_WritingException. Used when a record could
    // not be finished.
    void abandon();
    bool failed() const { return m_failed; }
    // Why the last open, a write or the closing failed (an errno value;
    // EFBIG under the test limit below); 0 while nothing failed or the C
    // library gave none.
    int error() const { return m_error; }

    // For tests: the C library is made to refuse writes once the file would
    // grow by more than `bytes` beyond its size at opening.
    void failWritesBeyond(std::uint64_t bytes) { m_writeLimit = bytes; }

private:
    // The buffered bytes are handed to the C library once they reach this.
    static constexpr std::size_t flushThreshold = 64 * 1024;

    // writeRaw when the bytes fill the buffer, or may not be written.
    void writeRawFlushing(const void* buffer, std::int32_t count);
    // Opens the named file, or a stream on `descriptor` when it is not -1.
    bool openWith(const char* mode, int descriptor = -1);
    // Hands the buffered bytes to the C library.
    bool flushPending();

    R_BinaryFile m_file;
    U_CountedPtr<WriterInternTables> m_tables;
    // The bytes not yet handed to the C library: never full between writes.
    std::unique_ptr<char[]> m_pending;
    std::size_t m_pendingSize = 0;
    std::uint64_t m_written = 0;  // bytes handed to the C library
    std::uint64_t m_writeLimit = ~std::uint64_t(0);
    bool m_failed = false;
    int m_error = 0;
};

// One byte, 1 or 0.
void writeBool(R_Writer& writer, bool value);

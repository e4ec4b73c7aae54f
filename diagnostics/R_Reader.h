#pragma once
// Byte-level reader of the diagnostics file: bytes, flags, little-endian
// 32-bit integers and length-prefixed texts, read strictly in sequence from
// a C stream through a buffer of its own. Beside the file it owns the
// reference tables through which the tagged format's index references are
// resolved (see R_ReaderReferences.h for the reference readers).
//
// The file is untrusted: every length is checked against the bytes that
// remain before anything is allocated for it. A read that cannot be
// completed raises R_ReadingReadException; the reader is not used again
// after an error.

#include "core/U_CountedPtr.h"
#include "diagnostics/R_BinaryFile.h"
#include "diagnostics/R_ReaderTables.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class R_Reader {
public:
    // Copies the name (already in the product's encoding); opens nothing.
    explicit R_Reader(const std::string& fileName);
    // Releases the tables, then closes the file when one is open.
    ~R_Reader();

    R_Reader(const R_Reader&) = delete;
    R_Reader& operator=(const R_Reader&) = delete;

    // Opens the file for reading; false when it cannot be opened, with
    // openError() telling why.
    bool open();
    // The error (an errno value) of the last open that failed.
    int openError() const { return m_file.openError(); }
    // Opens the file and moves to `offset` from its start; true only when
    // both succeed.
    bool openAt(std::uint32_t offset);
    // Closes the file; false when none was open or closing failed.
    bool close();

    // True when no byte is left. Raises R_ReadingEOFException when the
    // look-ahead read fails before the end of the file.
    bool atEnd();

    // Fills `buffer` with `count` bytes; raises R_ReadingReadException when
    // they cannot all be read (a negative count included).
    void readRaw(void* buffer, std::int64_t count);
    std::uint8_t readByte()
    {
        // Inline while the buffer holds the byte: a file is read a few bytes
        // at a time, millions of times.
        if (m_pos != m_end) return m_buffer[m_pos++];
        return readByteAfterFill();
    }
    // One byte; true when it is not 0.
    bool readBool() { return readByte() != 0; }
    // Four bytes, least significant first.
    std::uint32_t readInt()
    {
        if (m_end - m_pos >= 4) {
            const unsigned char* p = m_buffer.get() + m_pos;
            m_pos += 4;
            return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8)
                   | (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
        }
        return readIntAcrossFill();
    }
    // A u32 length n, then n bytes (NUL bytes included). A length that is
    // negative as a signed number or runs past the end raises
    // R_ReadingReadException before anything is allocated.
    std::string readString();
    // As readString, into `text` (reusing its storage).
    void readStringInto(std::string& text);
    // As readString, but gives a view of the bytes: of the reader's own
    // buffer when they lie whole in it, else of `spill`, which then holds
    // them. The view is valid until the next read or change of `spill`.
    std::string_view readStringView(std::string& spill);
    // Drops `count` bytes; raises R_ReadingReadException when fewer remain.
    void skip(std::uint64_t count);

    // Bytes that can still be read (the largest value when the size of the
    // file cannot be known, as for a pipe).
    std::uint64_t remaining() const;
    // Raises R_ReadingReadException unless `count` items of at least
    // `itemSize` bytes each can still fit in the remaining bytes.
    void requireRemaining(std::uint64_t count, std::uint64_t itemSize) const;

    ReaderDataSet& dataSet() { return *m_tables; }
    // Empties the identifier, file-name and location tables, in that order.
    void clearCaches();

    // The number of location definitions being read at the moment (outer
    // definitions whose nested parts are still being read).
    std::uint32_t& locationsInProgress() { return m_locationsInProgress; }
    // Scratch storage for the reference readers, so that repeated texts do
    // not allocate.
    std::string& scratch(int which) { return m_scratch[which & 1]; }
    // The files met so far in this file, by the bytes of their definition
    // (see readFilename). Blocks define their file
    // names anew, but the same paths come back in every block; the cache
    // spares interning them again. Kept for the reader's lifetime.
    std::unordered_map<std::string, U_Filename>& filenameCache() { return m_filenameCache; }

private:
    // Reads more of the file into the buffer; false when nothing more came.
    bool fill();
    // readByte and readInt when the buffer holds too few bytes.
    std::uint8_t readByteAfterFill();
    std::uint32_t readIntAcrossFill();
    [[noreturn]] void failShortRead() const;

    R_BinaryFile m_file;
    U_CountedPtr<ReaderDataSet> m_tables;
    // What the last fill read (m_end bytes of it), never cleared first:
    // only bytes read into it are looked at.
    std::unique_ptr<unsigned char[]> m_buffer;
    std::size_t m_capacity = 0;
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
    // Bytes of the file not yet fetched into the buffer, when the size is known.
    bool m_sizeKnown = false;
    std::uint64_t m_unfetched = 0;
    std::uint32_t m_locationsInProgress = 0;
    std::string m_scratch[2];
    std::unordered_map<std::string, U_Filename> m_filenameCache;
};

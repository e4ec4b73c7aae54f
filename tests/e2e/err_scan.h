/*
 * Parses diagnostics-file bytes into the two header words, a block count and a flat list of
 * records, and throws std::runtime_error on any byte it does not expect. ErrScanner moves one
 * cursor forward through the bytes. scan picks a branch on each tag byte and builds records
 * through location, text and parameter. Those helpers share the file and location tables that each
 * block start empties. scanErrFile is the one-call entry point.
 */
#pragma once
// A small reader of the tagged diagnostics-file format, written from the
// format's tables independently of the project's reader: the header, block
// starts, diagnostics (tags 2 and 8) and suppression records (tag 4) with
// plain locations (no context parts), each block numbering its file names
// and locations afresh.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

struct ScannedLocation {
    std::string fullPath;
    std::string givenPath;
    std::uint32_t line = 0;
    std::uint32_t column = 0;
};

struct ScannedRecord {
    int tag = 0;          // 2 or 8 diagnostic, 4 suppression record
    int block = 0;        // which block it lies in, from 1
    std::uint32_t message = 0;                                    // diagnostics
    std::uint32_t kind = 0;                                       // suppression records
    std::string supTag;
    std::vector<std::pair<std::string, std::string>> messages;
    ScannedLocation location;
    // covered is the location read after the constant byte 4; an end location, when hasEnd is set,
    // is consumed but not kept.
    ScannedLocation covered;
    bool hasEnd = false;
};

struct ScannedFile {
    std::uint32_t version = 0;
    // The second header word is stored as read and not interpreted.
    std::uint32_t second = 0;
    int blocks = 0;
    std::vector<ScannedRecord> records;
};

class ErrScanner {
public:
    explicit ErrScanner(const std::string& bytes) : m_bytes(bytes) {}

    ScannedFile scan()
    {
        ScannedFile file;
        file.version = u32();
        file.second = u32();
        // The loop stops only at exactly the end of the bytes: any read past it throws "file cut
        // short", so a truncated file never scans.
        while (m_at < m_bytes.size()) {
            const int tag = u8();
            // A block start empties both tables, so file and location indexes count from 0 again
            // in each block; its u32 length is then skipped unread.
            if (tag == 1) {
                ++file.blocks;
                m_files.clear();
                m_locations.clear();
                const std::uint32_t skip = u32();
                take(skip);
                continue;
            }
            ScannedRecord record;
            record.tag = tag;
            record.block = file.blocks;
            if (tag == 2 || tag == 8) {
                record.location = location();
                record.message = u32();
                u32();  // flags
                u32();  // fourth flag
                const std::uint32_t parameters = u32();
                for (std::uint32_t i = 0; i < parameters; ++i) parameter();
                if (tag == 8)
                    u32();  // check value
            } else if (tag == 4) {
                record.kind = u8();
                record.location = location();
                record.supTag = text();
                const std::uint32_t pairs = u32();
                for (std::uint32_t i = 0; i < pairs; ++i) {
                    std::string first = text();
                    record.messages.emplace_back(first, text());
                }
                // A suppression record must carry the byte 4 between its message pairs and its
                // covered location.
                if (u8() != 4)
                    throw std::runtime_error("constant byte is not 4");
                record.covered = location();
                record.hasEnd = u8() != 0;
                if (record.hasEnd)
                    location();
            } else {
                throw std::runtime_error("unknown record tag " + std::to_string(tag));
            }
            file.records.push_back(record);
        }
        return file;
    }

private:
    std::string take(std::size_t count)
    {
        // m_at never exceeds the size, so this subtraction cannot wrap.
        if (m_bytes.size() - m_at < count)
            throw std::runtime_error("file cut short");
        std::string part = m_bytes.substr(m_at, count);
        m_at += count;
        return part;
    }
    int u8() { return static_cast<unsigned char>(take(1)[0]); }
    std::uint32_t u32()
    {
        const std::string b = take(4);
        std::uint32_t value = 0;
        // Little-endian: the bytes 00 93 00 00 give 0x9300, the version checked after a
        // write-back.
        for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(b[i]);
        return value;
    }
    std::string text() { return take(u32()); }
    // Tag 1 carries one text and tag 2 a count of texts; any tag other than 4 carries nothing
    // more.
    void parameter()
    {
        const int tag = u8();
        if (tag == 1) {
            text();
        } else if (tag == 2) {
            const std::uint32_t n = u32();
            for (std::uint32_t i = 0; i < n; ++i) text();
        } else if (tag == 4) {
            throw std::runtime_error("message lists are not expected here");
        }
    }
    ScannedLocation location()
    {
        // An index below the table size reuses an earlier location without further bytes, exactly
        // the size defines a new one, and a higher one throws.
        const std::uint32_t index = u32();
        if (index < m_locations.size())
            return m_locations[index];
        if (index != m_locations.size())
            throw std::runtime_error("location index out of order");
        // The slot is reserved before the rest is read and filled once the location is complete.
        m_locations.emplace_back();
        ScannedLocation result;
        const std::uint32_t fileIndex = u32();
        // A new file index is followed by its full path and then its given path; a smaller index
        // reuses a stored pair.
        if (fileIndex == m_files.size()) {
            std::string full = text();
            m_files.emplace_back(full, text());
        } else if (fileIndex > m_files.size()) {
            throw std::runtime_error("file index out of order");
        }
        result.fullPath = m_files[fileIndex].first;
        result.givenPath = m_files[fileIndex].second;
        result.line = u32();
        result.column = u32();
        if (u8() != 0)
            throw std::runtime_error("context parts are not expected here");
        m_locations[index] = result;
        return result;
    }

    // Only a reference is held, so the bytes must outlive the scanner; scanErrFile keeps its
    // argument alive through scan.
    const std::string& m_bytes;
    std::size_t m_at = 0;
    std::vector<std::pair<std::string, std::string>> m_files;
    std::vector<ScannedLocation> m_locations;
};

inline ScannedFile scanErrFile(const std::string& bytes)
{
    return ErrScanner(bytes).scan();
}

}  // namespace e2e

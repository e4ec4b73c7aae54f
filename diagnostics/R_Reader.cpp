/*
 * Reads the diagnostics file through a buffer of at most 256 KiB that fill() refills from the
 * stream. The inline readers in the header take bytes straight from the buffer and fall back to
 * the functions here when too few remain. When the size at opening is known, m_unfetched counts
 * the bytes not yet fetched, which bounds every fill and lets requireRemaining refuse lengths
 * beyond what is left.
 */
#include "diagnostics/R_Reader.h"

#include "diagnostics/ErrorFileExceptions.h"

#include <cerrno>
#include <cstring>
#include <limits>

namespace {

constexpr std::size_t kBufferSize = 256 * 1024;

} // namespace

R_Reader::R_Reader(const std::string& fileName)
    : m_file(fileName), m_tables(new ReaderDataSet())
{
}

R_Reader::~R_Reader()
{
    // The tables go first; the file closes after them.
    m_tables = U_CountedPtr<ReaderDataSet>();
}

bool R_Reader::open()
{
    if (m_file.isOpen()) close();
    if (!m_file.open("rb")) return false;
    // Dropping the buffered bytes keeps a reopened reader from returning bytes fetched from the
    // previous stream.
    m_pos = m_end = 0;
    // When the size cannot be learned, m_sizeKnown stays false and fill reads until fread returns
    // nothing.
    m_sizeKnown = m_file.sizeAtOpen(m_unfetched);
    return true;
}

bool R_Reader::openAt(std::uint32_t offset)
{
    if (!open()) return false;
    // When the seek fails, false is returned while the file stays open.
    if (std::fseek(m_file.stream(), static_cast<long>(offset), SEEK_SET) != 0) return false;
    // Example: a 100-byte file opened at offset 30 leaves 70 unfetched. An offset past the end
    // leaves 0, so the first fill reports nothing.
    if (m_sizeKnown) m_unfetched = m_unfetched > offset ? m_unfetched - offset : 0;
    return true;
}

bool R_Reader::close()
{
    if (!m_file.isOpen()) return false;
    m_pos = m_end = 0;
    return m_file.close();
}

bool R_Reader::fill()
{
    if (!m_file.isOpen()) return false;
    std::size_t want = kBufferSize;
    if (m_sizeKnown) {
        // The file is read as it was when it was opened.
        if (m_unfetched == 0) return false;
        // Example: with 1000 bytes left, want becomes 1000, so a small file allocates 1000 bytes
        // instead of 256 KiB.
        if (m_unfetched < want) want = static_cast<std::size_t>(m_unfetched);
    }
    // A small file gets a buffer of its own size.
    if (m_capacity < want) {
        // The buffer only grows; a later, smaller want reuses it.
        m_buffer.reset(new unsigned char[want]);
        m_capacity = want;
    }
    std::size_t got = std::fread(m_buffer.get(), 1, want, m_file.stream());
    // got can fall short of want on a stream error, and m_unfetched then keeps the bytes still
    // owed.
    if (m_sizeKnown) m_unfetched -= got;
    m_pos = 0;
    m_end = got;
    return got > 0;
}

void R_Reader::failShortRead() const
{
    // A file that simply ends inside a value is no system error: report 0.
    int error = (m_file.isOpen() && std::ferror(m_file.stream())) ? errno : 0;
    throw R_ReadingReadException(error);
}

bool R_Reader::atEnd()
{
    if (m_pos < m_end) return false;
    // Cleared so that an exception reports an error from this fill rather than a stale errno.
    errno = 0;
    if (fill()) return false;
    if (m_file.isOpen() && std::ferror(m_file.stream())) throw R_ReadingEOFException(errno);
    return true;
}

void R_Reader::readRaw(void* buffer, std::int64_t count)
{
    if (count < 0) throw R_ReadingReadException(0);
    unsigned char* out = static_cast<unsigned char*>(buffer);
    std::uint64_t left = static_cast<std::uint64_t>(count);
    while (left > 0) {
        if (m_pos == m_end) {
            errno = 0;
            if (!fill()) failShortRead();
        }
        // Copies whatever the buffer holds and refills between chunks, so a count larger than the
        // buffer is read over several fills.
        std::size_t take = m_end - m_pos;
        if (take > left) take = static_cast<std::size_t>(left);
        std::memcpy(out, m_buffer.get() + m_pos, take);
        m_pos += take;
        out += take;
        left -= take;
    }
}

std::uint8_t R_Reader::readByteAfterFill()
{
    if (m_pos == m_end) {
        errno = 0;
        if (!fill()) failShortRead();
    }
    return m_buffer[m_pos++];
}

std::uint32_t R_Reader::readIntAcrossFill()
{
    unsigned char bytes[4];
    readRaw(bytes, 4);
    // Example: bytes 01 02 00 00 give 0x0201, which is 513.
    return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8)
           | (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

std::string R_Reader::readString()
{
    std::string text;
    readStringInto(text);
    return text;
}

void R_Reader::readStringInto(std::string& text)
{
    std::int32_t length = static_cast<std::int32_t>(readInt());
    if (length < 0) throw R_ReadingReadException(0);
    std::size_t n = static_cast<std::size_t>(length);
    // Fast path: the whole text already lies in the buffer, so it is copied with one assign and
    // needs no size check.
    if (m_end - m_pos >= n) {
        text.assign(reinterpret_cast<const char*>(m_buffer.get() + m_pos), n);
        m_pos += n;
        return;
    }
    // Checks the length against the remaining bytes before anything is appended. For an unsized
    // stream, remaining() is the largest value, so only the byte-by-byte growth below limits it.
    requireRemaining(n, 1);
    // Grow with the bytes that really arrive, so that a length read from an
    // unsized stream allocates no more than the stream holds.
    text.clear();
    while (n > 0) {
        if (m_pos == m_end) {
            errno = 0;
            if (!fill()) failShortRead();
        }
        std::size_t take = m_end - m_pos;
        if (take > n) take = n;
        text.append(reinterpret_cast<const char*>(m_buffer.get() + m_pos), take);
        m_pos += take;
        n -= take;
    }
}

std::string_view R_Reader::readStringView(std::string& spill)
{
    if (m_end - m_pos >= 4) {
        const unsigned char* p = m_buffer.get() + m_pos;
        const std::uint32_t raw = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8)
                                  | (static_cast<std::uint32_t>(p[2]) << 16)
                                  | (static_cast<std::uint32_t>(p[3]) << 24);
        const std::int32_t length = static_cast<std::int32_t>(raw);
        // At least 4 bytes are buffered, so m_end - m_pos - 4 cannot wrap. The view points into
        // m_buffer, and the next fill overwrites or replaces it.
        if (length >= 0 && m_end - m_pos - 4 >= static_cast<std::size_t>(length)) {
            m_pos += 4 + static_cast<std::size_t>(length);
            return std::string_view(reinterpret_cast<const char*>(p + 4), static_cast<std::size_t>(length));
        }
    }
    // Not whole in the buffer (or malformed): the checked path reads it.
    readStringInto(spill);
    return std::string_view(spill);
}

void R_Reader::skip(std::uint64_t count)
{
    // A count beyond the known end fails at once, before the loop fetches any of those bytes.
    requireRemaining(count, 1);
    while (count > 0) {
        if (m_pos == m_end) {
            errno = 0;
            if (!fill()) failShortRead();
        }
        std::size_t take = m_end - m_pos;
        if (take > count) take = static_cast<std::size_t>(count);
        m_pos += take;
        count -= take;
    }
}

std::uint64_t R_Reader::remaining() const
{
    if (!m_sizeKnown) return std::numeric_limits<std::uint64_t>::max();
    // Buffered but unread bytes plus the bytes not yet fetched. Example: 10 bytes left in the
    // buffer and 500 unfetched give 510.
    return (m_end - m_pos) + m_unfetched;
}

void R_Reader::requireRemaining(std::uint64_t count, std::uint64_t itemSize) const
{
    std::uint64_t left = remaining();
    // count <= left keeps the product below 2^64 for the small item sizes used.
    if (count > left || (itemSize > 1 && count * itemSize > left)) throw R_ReadingReadException(0);
}

void R_Reader::clearCaches()
{
    ReaderDataSet& tables = *m_tables;
    tables.identifiers.clear();
    tables.filenames.clear();
    tables.locations.clear();
}

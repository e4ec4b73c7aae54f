#include "encoding/Sources.h"

#include "platform/RegularFile.h"

#include <cerrno>
#include <cstring>

Source::~Source() = default;

void Source::close() {}

std::size_t Source::read(unsigned char* buffer, std::size_t max)
{
    std::size_t n = 0;
    while (n < max) {
        const std::uint32_t c = Get();
        if (c == endOfSource)
            break;
        buffer[n++] = static_cast<unsigned char>(c);
    }
    return n;
}

void StringSource::setText(CowString text)
{
    m_text = text;
    m_position = 0;
}

void StringSource::close()
{
    m_text = CowString();
    m_position = 0;
}

std::uint32_t StringSource::Get()
{
    if (m_position >= m_text.length())
        return endOfSource;
    const unsigned char c = static_cast<unsigned char>(m_text[m_position]);
    if (c == 0)
        return endOfSource;
    ++m_position;
    return c;
}

void StringSource::unget(std::uint32_t character)
{
    // The end marker did not advance the position: stepping back over it
    // would hand out the last byte a second time.
    if (character == endOfSource)
        return;
    if (m_position > 0)
        --m_position;
}

std::size_t StringSource::read(unsigned char* buffer, std::size_t max)
{
    const std::uint64_t length = m_text.length();
    if (m_position >= length || max == 0)
        return 0;
    std::size_t n = static_cast<std::size_t>(length - m_position);
    if (n > max)
        n = max;
    const char* start = m_text.c_str() + m_position;
    // Reading stops at the first NUL byte, which stays unread.
    if (const void* nul = std::memchr(start, 0, n))
        n = static_cast<std::size_t>(static_cast<const char*>(nul) - start);
    std::memcpy(buffer, start, n);
    m_position += n;
    return n;
}

FileSource::~FileSource()
{
    close();
}

bool FileSource::open(CowString name)
{
    close();
    // Whether the file is readable is decided by the open alone; only a
    // regular file opens (a FIFO would block, a device never end).
    m_openError = 0;
    openRegularFileStream(name.c_str(), m_file, m_openError);
    m_atEnd = m_file == nullptr;
    return m_file != nullptr;
}

void FileSource::close()
{
    m_atEnd = true;
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
}

void FileSource::reportReadError(int value)
{
    std::fprintf(stderr, "FileSource::Get got error %d, char %c (%d).\n", errno, value, value);
}

std::uint32_t FileSource::Get()
{
    if (m_atEnd)
        return endOfSource;
    if (!m_file) {
        std::fputs("FileSource::Get called when pfile is null!\n", stderr);
        return endOfSource;
    }
    const int c = std::fgetc(m_file);
    if (c == EOF) {
        // End of file and read errors are told apart by the stream's state,
        // not by errno, which library calls may set on success.
        if (std::ferror(m_file))
            reportReadError(c);
        m_atEnd = true;
        return endOfSource;
    }
    return static_cast<unsigned char>(c);
}

void FileSource::unget(std::uint32_t character)
{
    if (character == endOfSource || !m_file)
        return;
    if (std::ungetc(static_cast<unsigned char>(character), m_file) != EOF)
        m_atEnd = false;
}

std::size_t FileSource::read(unsigned char* buffer, std::size_t max)
{
    if (m_atEnd || max == 0)
        return 0;
    if (!m_file) {
        std::fputs("FileSource::Get called when pfile is null!\n", stderr);
        return 0;
    }
    const std::size_t n = std::fread(buffer, 1, max, m_file);
    if (n < max) {
        if (std::ferror(m_file))
            reportReadError(EOF);
        if (n == 0)
            m_atEnd = true;
    }
    return n;
}

std::uint32_t StreamSource::Get()
{
    if (!m_stream)
        return endOfSource;
    const std::istream::int_type c = m_stream->get();
    if (c == std::istream::traits_type::eof())
        return endOfSource;
    return static_cast<unsigned char>(c);
}

void StreamSource::unget(std::uint32_t character)
{
    if (!m_stream || character == endOfSource)
        return;
    m_stream->putback(static_cast<char>(character));
}

std::size_t StreamSource::read(unsigned char* buffer, std::size_t max)
{
    if (!m_stream || max == 0 || !*m_stream)
        return 0;
    m_stream->read(reinterpret_cast<char*>(buffer), static_cast<std::streamsize>(max));
    return static_cast<std::size_t>(m_stream->gcount());
}

/*
 * Three Destination sinks. StringDestination appends bytes to a CowString. FileDestination writes
 * to a C stdio file and records any failed write or close in m_good. StreamDestination writes to
 * an ostream only when one is set.
 */
#include "encoding/Destinations.h"

Destination::~Destination() = default;

void Destination::close() {}

void Destination::write(const unsigned char* data, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        put(data[i]);
}

void StringDestination::putInt(std::uint32_t) {}

void StringDestination::put(std::uint32_t character)
{
    m_text.append(static_cast<char>(character & 0xFF));
}

void StringDestination::putString(CowString text)
{
    m_text.append(text.c_str());
}

void StringDestination::write(const unsigned char* data, std::size_t n)
{
    m_text.append(reinterpret_cast<const char*>(data), n);
}

void StringDestination::setText(CowString text)
{
    m_text = text;
}

FileDestination::~FileDestination()
{
    close();
}

bool FileDestination::open(CowString name)
{
    // Any previous file is closed first; mode "w" creates or truncates the file.
    close();
    m_file = std::fopen(name.c_str(), "w");
    m_good = m_file != nullptr;
    return m_file != nullptr;
}

bool FileDestination::attach(std::FILE* file)
{
    close();
    m_file = file;
    m_good = file != nullptr;
    return file != nullptr;
}

void FileDestination::close()
{
    if (m_file) {
        // A failed fclose also marks the destination bad, and m_good keeps that after the handle
        // is gone.
        if (std::fclose(m_file) != 0)
            m_good = false;
        m_file = nullptr;
    }
}

void FileDestination::putInt(std::uint32_t value)
{
    // Least significant byte first: 0x01020304 is written as 04 03 02 01.
    const unsigned char bytes[4] = {
        static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
        static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    write(bytes, 4);
}

void FileDestination::put(std::uint32_t character)
{
    // Without a file nothing is written and m_good is left unchanged.
    if (m_file && std::fputc(static_cast<int>(character & 0xFF), m_file) == EOF)
        m_good = false;
}

void FileDestination::putString(CowString text)
{
    // fputs stops at the first NUL, so bytes after an embedded NUL are not written; write does
    // write them.
    if (m_file && std::fputs(text.c_str(), m_file) == EOF)
        m_good = false;
}

void FileDestination::write(const unsigned char* data, std::size_t n)
{
    if (m_file && n && std::fwrite(data, 1, n, m_file) != n)
        m_good = false;
}

void StreamDestination::putInt(std::uint32_t value)
{
    if (!m_stream)
        return;
    // Most significant byte first, the reverse of FileDestination: 0x01020304 is written as 01 02
    // 03 04.
    for (int shift = 24; shift >= 0; shift -= 8)
        m_stream->put(static_cast<char>((value >> shift) & 0xFF));
}

void StreamDestination::put(std::uint32_t character)
{
    if (m_stream)
        m_stream->put(static_cast<char>(character & 0xFF));
}

void StreamDestination::putString(CowString text)
{
    if (m_stream)
        *m_stream << text.c_str();
}

void StreamDestination::write(const unsigned char* data, std::size_t n)
{
    if (m_stream)
        m_stream->write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(n));
}

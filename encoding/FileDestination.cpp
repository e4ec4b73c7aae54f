/*
 * Writes the sink's bytes to a C stream and records any failed write or close in m_good, which
 * good() reports.
 */
#include "encoding/FileDestination.h"

FileDestination::~FileDestination()
{
    close();
}

bool FileDestination::open(CowString name)
{
    // m_good is assigned after close(), so good() tells only about the new file.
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
        if (std::fclose(m_file) != 0)
            m_good = false;
        // Cleared even when fclose fails, so a later close or the destructor never closes the
        // stream twice.
        m_file = nullptr;
    }
}

void FileDestination::putInt(std::uint32_t value)
{
    // Example: 0x11223344 becomes 44 33 22 11; going through write shares its failure check.
    const unsigned char bytes[4] = {
        static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
        static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    write(bytes, 4);
}

void FileDestination::put(std::uint32_t character)
{
    if (m_file && std::fputc(static_cast<int>(character & 0xFF), m_file) == EOF)
        m_good = false;
}

void FileDestination::putString(CowString text)
{
    if (m_file && std::fputs(text.c_str(), m_file) == EOF)
        m_good = false;
}

void FileDestination::write(const unsigned char* data, std::size_t n)
{
    if (m_file && n && std::fwrite(data, 1, n, m_file) != n)
        m_good = false;
}

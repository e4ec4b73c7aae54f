#include "encoding/FileSource.h"

#include <cerrno>

FileSource::~FileSource()
{
    close();
}

bool FileSource::open(CowString name)
{
    close();
    m_file = std::fopen(name.c_str(), "r");
    // Whether the file is readable is decided by fopen's result alone.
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

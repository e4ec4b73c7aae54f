#include "encoding/StringSource.h"

#include <cstring>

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

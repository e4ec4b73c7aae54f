#include "encoding/SourceReader.h"

#include <cstring>

SourceReader::SourceReader(Source& source)
    : m_source(source), m_buffer(new unsigned char[putbackSize + blockSize])
{
    m_next = m_end = m_buffer.get() + putbackSize;
}

std::uint32_t SourceReader::refill()
{
    if (m_ended)
        return endOfSource;
    unsigned char* const start = m_buffer.get() + putbackSize;
    // Keep the last bytes handed out in front of the new block, so that
    // they can still be pushed back.
    const std::size_t held = static_cast<std::size_t>(m_end - start);
    const std::size_t keep = held < putbackSize ? held : putbackSize;
    std::memmove(start - keep, m_end - keep, keep);
    const std::size_t n = m_source.read(start, blockSize);
    m_next = start;
    m_end = start + n;
    if (n == 0) {
        m_ended = true;
        return endOfSource;
    }
    return *m_next++;
}

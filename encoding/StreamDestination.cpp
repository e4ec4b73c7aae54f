/*
 * Passes each sink operation to the borrowed ostream unformatted, and does nothing while no stream
 * is set.
 */
#include "encoding/StreamDestination.h"

void StreamDestination::putInt(std::uint32_t value)
{
    if (!m_stream)
        return;
    // Big-endian order: 0x01020304 goes out as the bytes 01, 02, 03, 04, taken at shifts 24, 16, 8
    // and 0.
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

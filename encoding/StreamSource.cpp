/*
 * Reads bytes from a borrowed istream, and turns its end, or the lack of a stream, into
 * endOfSource.
 */
#include "encoding/StreamSource.h"

std::uint32_t StreamSource::Get()
{
    if (!m_stream)
        return endOfSource;
    const std::istream::int_type c = m_stream->get();
    if (c == std::istream::traits_type::eof())
        return endOfSource;
    // The cast keeps the result in 0 to 255, so no byte can equal endOfSource.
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
    // A failed or ended stream gives 0 at once, which copyCharacters takes as the end of the copy.
    if (!m_stream || max == 0 || !*m_stream)
        return 0;
    m_stream->read(reinterpret_cast<char*>(buffer), static_cast<std::streamsize>(max));
    // gcount is the number of bytes actually read. A short read at the end sets failbit, so the
    // next call returns 0.
    return static_cast<std::size_t>(m_stream->gcount());
}

/*
 * Collects bytes in one 64 KiB buffer and hands them to the Destination's write when full, on
 * flush and at destruction.
 */
#include "encoding/DestinationWriter.h"

DestinationWriter::DestinationWriter(Destination& destination)
    : m_destination(destination), m_buffer(new unsigned char[blockSize])
{
    m_next = m_buffer.get();
    m_limit = m_buffer.get() + blockSize;
}

DestinationWriter::~DestinationWriter()
{
    try {
        flush();
    } catch (...) {
        // Only reached while another error unwinds the conversion.
    }
}

void DestinationWriter::putText(const char* text)
{
    while (*text)
        put(static_cast<unsigned char>(*text++));
}

void DestinationWriter::flush()
{
    const std::size_t n = static_cast<std::size_t>(m_next - m_buffer.get());
    // The buffer is emptied before the write, so bytes a throwing write did not take are not
    // handed over again.
    m_next = m_buffer.get();
    if (n)
        m_destination.write(m_buffer.get(), n);
}

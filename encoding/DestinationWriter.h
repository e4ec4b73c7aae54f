#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "encoding/Destinations.h"

// A buffered byte writer over a Destination, for the converters: bytes
// are collected and handed over in large blocks with Destination::write.
// flush() hands over what is collected; the destructor flushes too.
class DestinationWriter {
public:
    static constexpr std::size_t blockSize = 64 * 1024;

    explicit DestinationWriter(Destination& destination);
    DestinationWriter(const DestinationWriter&) = delete;
    DestinationWriter& operator=(const DestinationWriter&) = delete;
    ~DestinationWriter();

    // Writes the low 8 bits of character.
    void put(std::uint32_t character)
    {
        if (m_next == m_limit)
            flush();
        *m_next++ = static_cast<unsigned char>(character);
    }

    // Writes two bytes.
    void put(std::uint32_t first, std::uint32_t second)
    {
        if (m_limit - m_next < 2)
            flush();
        m_next[0] = static_cast<unsigned char>(first);
        m_next[1] = static_cast<unsigned char>(second);
        m_next += 2;
    }

    // Writes the bytes of a C string.
    void putText(const char* text);

    // Hands everything collected to the destination.
    void flush();

private:
    Destination& m_destination;
    std::unique_ptr<unsigned char[]> m_buffer;
    unsigned char* m_next;
    unsigned char* m_limit;
};

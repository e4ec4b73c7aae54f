#pragma once

#include <cstddef>
#include <cstdint>

// Characters travel between sources and sinks as 32-bit values: a byte as
// 0 to 255, and endOfSource (all bits set) as the end marker.
constexpr std::uint32_t endOfSource = 0xFFFFFFFFu;

// Abstract character source of the encoding translator.
class Source {
public:
    virtual ~Source();
    // Lets go of what the source reads from; does nothing here.
    virtual void close();
    // The next byte (0 to 255) or endOfSource.
    virtual std::uint32_t Get() = 0;
    // Steps back one character so that the next Get returns it again.
    // Ungetting endOfSource does nothing.
    virtual void unget(std::uint32_t character) = 0;
    // Reads up to max bytes into buffer; 0 means the end was reached. The
    // converters read through this; it yields exactly what Get would. This
    // default calls Get per byte, the sources override it with bulk reads.
    virtual std::size_t read(unsigned char* buffer, std::size_t max);
};

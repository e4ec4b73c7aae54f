#pragma once

#include <cstddef>
#include <cstdint>

#include "encoding/CowString.h"

// Abstract character sink of the encoding translator.
class Destination {
public:
    virtual ~Destination();
    // Finishes writing; does nothing here.
    virtual void close();
    // Writes the four bytes of value (byte order is the sink's).
    virtual void putInt(std::uint32_t value) = 0;
    // Writes the low 8 bits of character as one byte.
    virtual void put(std::uint32_t character) = 0;
    // Writes the characters of text (up to its NUL).
    virtual void putString(CowString text) = 0;
    // Writes n bytes (NUL bytes included). The converters write through
    // this; the default calls put per byte, the sinks override it.
    virtual void write(const unsigned char* data, std::size_t n);
};

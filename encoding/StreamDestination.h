#pragma once

#include <ostream>

#include "encoding/CowString.h"
#include "encoding/Destination.h"

// A sink over a std::ostream (which it does not own). Every operation does
// nothing when no stream is set.
class StreamDestination : public Destination {
public:
    explicit StreamDestination(std::ostream* stream = nullptr) : m_stream(stream) {}
    void setStream(std::ostream* stream) { m_stream = stream; }
    // Writes value most significant byte first.
    void putInt(std::uint32_t value) override;
    void put(std::uint32_t character) override;
    void putString(CowString text) override;
    void write(const unsigned char* data, std::size_t n) override;

private:
    std::ostream* m_stream;
};

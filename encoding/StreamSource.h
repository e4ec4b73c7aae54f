#pragma once

#include <istream>

#include "encoding/Source.h"

// A source over a std::istream (which it does not own).
class StreamSource : public Source {
public:
    explicit StreamSource(std::istream* stream = nullptr) : m_stream(stream) {}
    void setStream(std::istream* stream) { m_stream = stream; }
    // The stream's get(); endOfSource at its end or when there is no stream.
    std::uint32_t Get() override;
    // The stream's putback(character); endOfSource is ignored.
    void unget(std::uint32_t character) override;
    std::size_t read(unsigned char* buffer, std::size_t max) override;

private:
    std::istream* m_stream;
};

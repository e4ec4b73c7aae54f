#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "encoding/Sources.h"

// A buffered byte reader over a Source, for the converters: bytes are
// fetched in large blocks with Source::read, and get/unget are inline
// buffer operations. Up to putbackSize bytes just read can be pushed back,
// also across a refill. Once the source has reported its end it is not
// read again.
class SourceReader {
public:
    static constexpr std::size_t putbackSize = 8;
    static constexpr std::size_t blockSize = 64 * 1024;

    explicit SourceReader(Source& source);
    SourceReader(const SourceReader&) = delete;
    SourceReader& operator=(const SourceReader&) = delete;

    // The next byte, or endOfSource.
    std::uint32_t get()
    {
        if (m_next < m_end)
            return *m_next++;
        return refill();
    }

    // Pushes back a byte that get returned (the most recent first);
    // endOfSource is ignored, so the end is never read as data.
    void unget(std::uint32_t character)
    {
        if (character != endOfSource && m_next > m_buffer.get())
            *--m_next = static_cast<unsigned char>(character);
    }

private:
    std::uint32_t refill();

    Source& m_source;
    std::unique_ptr<unsigned char[]> m_buffer;
    unsigned char* m_next;
    unsigned char* m_end;
    bool m_ended = false;
};

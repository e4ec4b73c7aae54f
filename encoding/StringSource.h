#pragma once

#include "encoding/CowString.h"
#include "encoding/Source.h"

// A source over an in-memory text; reading stops at the first NUL byte.
class StringSource : public Source {
public:
    StringSource() = default;
    // Replaces the text and starts reading at its first byte.
    void setText(CowString text);
    // Empties the text.
    void close() override;
    // The byte at the position (advancing), or endOfSource at a NUL byte.
    std::uint32_t Get() override;
    // Moves back one byte unless at the start or given endOfSource.
    void unget(std::uint32_t character) override;
    std::size_t read(unsigned char* buffer, std::size_t max) override;

private:
    CowString m_text;
    std::uint64_t m_position = 0;
};

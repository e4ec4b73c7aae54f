#pragma once

#include "encoding/CowString.h"
#include "encoding/Destination.h"

// A sink that collects everything written into an in-memory text.
class StringDestination : public Destination {
public:
    StringDestination() = default;
    // Does nothing.
    void putInt(std::uint32_t value) override;
    // Appends the byte.
    void put(std::uint32_t character) override;
    // Appends the string's text.
    void putString(CowString text) override;
    void write(const unsigned char* data, std::size_t n) override;
    // The text collected so far.
    const CowString& text() const { return m_text; }
    // Replaces the collected text.
    void setText(CowString text);

private:
    CowString m_text;
};

/*
 * Collects what the converters write into an in-memory text and drops the integers passed to
 * putInt.
 */
#include "encoding/StringDestination.h"

void StringDestination::putInt(std::uint32_t) {}

void StringDestination::put(std::uint32_t character)
{
    // Only the low 8 bits are kept, so 0x141 appends 0x41.
    m_text.append(static_cast<char>(character & 0xFF));
}

void StringDestination::putString(CowString text)
{
    m_text.append(text.c_str());
}

void StringDestination::write(const unsigned char* data, std::size_t n)
{
    m_text.append(reinterpret_cast<const char*>(data), n);
}

void StringDestination::setText(CowString text)
{
    m_text = text;
}

/*
 * Default Source members: close does nothing, and read calls Get until max bytes or endOfSource.
 */
#include "encoding/Source.h"

Source::~Source() = default;

void Source::close() {}

std::size_t Source::read(unsigned char* buffer, std::size_t max)
{
    std::size_t n = 0;
    while (n < max) {
        const std::uint32_t c = Get();
        if (c == endOfSource)
            break;
        buffer[n++] = static_cast<unsigned char>(c);
    }
    return n;
}

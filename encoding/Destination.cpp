/*
 * Default Destination behaviour: close does nothing, and write forwards each byte to put.
 */
#include "encoding/Destination.h"

Destination::~Destination() = default;

void Destination::close() {}

void Destination::write(const unsigned char* data, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        put(data[i]);
}

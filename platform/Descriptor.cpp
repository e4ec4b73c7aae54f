/*
 * Closes a descriptor, leaving negative values, which mean none, untouched.
 */
#include "platform/Descriptor.h"

#include <unistd.h>

void closeDescriptor(int descriptor)
{
    if (descriptor >= 0)
        ::close(descriptor);
}

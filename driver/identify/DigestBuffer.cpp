#include "driver/identify/DigestBuffer.h"

namespace {

// A plain pointer: a thread-local object with a destructor has it
// registered at the thread's first digest, which a thread short of memory
// cannot do (the C library then aborts); threads release it as they end.
thread_local unsigned char* t_buffer = nullptr;

} // namespace

unsigned char* digestBuffer()
{
    if (!t_buffer)
        t_buffer = new unsigned char[kDigestBufferSize];
    return t_buffer;
}

void releaseDigestBuffer()
{
    delete[] t_buffer;
    t_buffer = nullptr;
}

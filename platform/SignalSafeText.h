#pragma once
// Text built on the stack, without the heap or a lock: for a signal
// handler and the code it calls. Each operation appends to `out` at
// `length` and returns the new length, keeping one byte of `size` for the
// terminating NUL that the caller writes; what does not fit is cut off.

#include <cstddef>

inline std::size_t appendText(char* out, std::size_t size, std::size_t length, const char* text)
{
    while (*text && length + 1 < size)
        out[length++] = *text++;
    return length;
}

// The decimal digits of `value`, which must not be negative.
inline std::size_t appendDecimal(char* out, std::size_t size, std::size_t length, long value)
{
    char digits[24];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0 && count < 23);
    while (count > 0 && length + 1 < size)
        out[length++] = digits[--count];
    return length;
}

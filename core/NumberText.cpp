/*
 * Converts ints to decimal text and back. stringToInt returns 0 for text without digits and for
 * values outside int. streamConvert passes a value through both conversions.
 */
#include "core/NumberText.h"

#include <cstdint>
#include <limits>

std::string intToString(int value)
{
    return std::to_string(value);
}

int stringToInt(const std::string& text)
{
    std::string::size_type i = 0;
    const std::string::size_type n = text.size();
    // White space as the classic locale knows it.
    while (i < n && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Example: "", "  -x" and "+" each give 0.
    if (i >= n || text[i] < '0' || text[i] > '9') return 0;

    // Accumulate the magnitude; anything beyond 2^31 no longer fits.
    const std::int64_t limit = negative ? std::int64_t(1) << 31 : (std::int64_t(1) << 31) - 1;
    std::int64_t magnitude = 0;
    // Parsing stops at the first non-digit, so "12ab" gives 12.
    for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) {
        magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude > limit) return 0;
    }
    return static_cast<int>(negative ? -magnitude : magnitude);
}

int streamConvert(int value)
{
    // Every int comes back unchanged, since to_string's output always parses back within these
    // limits.
    return stringToInt(intToString(value));
}

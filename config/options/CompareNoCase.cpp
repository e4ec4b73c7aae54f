#include "config/options/CompareNoCase.h"

char asciiToLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

int compareNoCase(std::string a, std::string b, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        // Past its end a string reads as NUL, as a C string would.
        const unsigned char ca = static_cast<unsigned char>(i < a.size() ? asciiToLower(a[i]) : '\0');
        const unsigned char cb = static_cast<unsigned char>(i < b.size() ? asciiToLower(b[i]) : '\0');
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == '\0') return 0;
    }
    return 0;
}

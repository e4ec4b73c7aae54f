#pragma once
// Letter-case-insensitive comparison of option, product and section names.
// Only the ASCII letters A-Z fold; every other byte (also those of 0x80 and
// above, which occur in EUC or Shift_JIS text) compares as it is.

#include <string>

// The character lower-cased when it is an ASCII capital letter, otherwise
// unchanged. Never hands a negative char to the C library.
char asciiToLower(char c);

// Compares the first n characters of a and b, ignoring ASCII letter case,
// with the convention of a C string compare: 0 when equal, negative when a
// sorts first, positive otherwise. The end of a shorter string compares as a
// NUL, so a text matches only when it holds all n characters.
int compareNoCase(std::string a, std::string b, std::size_t n);

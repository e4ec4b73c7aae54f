#pragma once
// Conversions between 32-bit signed integers and decimal text, as the
// standard string streams do them in the classic locale.

#include <string>

// Decimal text: '-' for a negative value, digits without leading zeros.
std::string intToString(int value);
// The integer at the front of the text after white space (optional sign,
// decimal digits, stopping at the first other character); 0 when there is
// no number or it does not fit into 32 signed bits.
int stringToInt(const std::string& text);
// Passes the value through the text form and back; returns it unchanged.
int streamConvert(int value);

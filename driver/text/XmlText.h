#pragma once
// Text helpers of the XML patch and suppression files.

#include <string>

// The text with '&', '<' and '>' written as "&amp;", "&lt;" and "&gt;";
// quotes and every other character unchanged.
std::string xmlEscape(const std::string& text);

// The text, up to its first zero byte, read in the local 8-bit encoding and
// written in UTF-8. Never fails (undecodable bytes become U+FFFD).
std::string localToUtf8(const std::string& text);

// localToUtf8 of the internal-encoding text converted to the product
// encoding first. Raises what toProductEncoding raises.
std::string internalToUtf8(const std::string& text);

#pragma once
// Conversions of whole strings and streams between the internal encoding
// (EUC) and any other encoding. A conversion that involves UTF-8 goes
// through Qt's text codecs; all others through the system's own converters.

#include "config/product/C_Product.h"
#include "encoding/EncodingKind.h"

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

// A stream together with the encoding of its bytes.
struct EncodedOutput {
    std::ostream* stream;
    EncodingKind kind;
};
struct EncodedInput {
    std::istream* stream;
    EncodingKind kind;
};

// Converts text from one encoding to another. Without UTF-8 on either side
// the text is read up to its first NUL byte. Raises QL_TranslateException
// when a side needs a text codec that is not available.
std::string translateString(const C_Product* product, const std::string& text, EncodingKind from, EncodingKind to);
// The UTF-8 road of translateString (the whole text, NUL bytes included).
// Raises QL_TranslateException when a codec is missing.
std::string translateStringThroughCodecs(const C_Product* product, const std::string& text, EncodingKind from,
                                         EncodingKind to);

// From the internal encoding to `kind`: a copy for eceNone and eceEUC.
std::string toEncoding(const std::string& text, const C_Product* product, EncodingKind kind);
std::string toEncoding(const std::string& text, EncodingKind kind);
// From `kind` to the internal encoding: a copy for eceNone and eceEUC.
std::string fromEncoding(const std::string& text, const C_Product* product, EncodingKind kind);
std::string fromEncoding(const std::string& text, EncodingKind kind);

// To and from the current product's encoding (copies while no product is
// current).
std::string toProductEncoding(const std::string& text);
std::string fromProductEncoding(const std::string& text, const C_Product& product);
std::string fromProductEncoding(const std::string& text);

// Converts the whole input stream into the output stream. With UTF-8 on
// either side the conversion goes through Qt's codecs and `detectMark` lets
// a byte-order mark at the start of the input choose the input's codec.
// False when a needed codec is missing (nothing is read or written then) or
// when the output stream failed.
bool translateStream(const C_Product* product, EncodedOutput output, EncodedInput input, bool detectMark);
// translateEncoding from a stream source to a stream sink (no UTF-8 sides);
// false when the output stream failed.
bool translateStreamEncoding(EncodedOutput output, EncodedInput input);

// The value of a byte as a character of the translator (0 to 255).
inline std::uint32_t byteToCode(std::uint8_t byte)
{
    return byte;
}

// Comparisons of two texts in the internal encoding.
bool encodedStringsDiffer(const std::string& a, const std::string& b);
bool encodedStringsEqual(const std::string& a, const std::string& b);
bool encodedStringLess(const std::string& a, const std::string& b);

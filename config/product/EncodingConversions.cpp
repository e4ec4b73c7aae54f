/*
 * Converts strings and streams between the internal EUC encoding and other encodings, choosing
 * between two roads. When neither side is UTF-8, translateEncoding runs over string or stream
 * sources and sinks. When a side is UTF-8, Qt text codecs wrapped in stream buffers decode the
 * input to UTF-8 and encode it out again. The to/from wrappers skip conversion for eceNone and
 * eceEUC, and the product forms take their kind from the installation language.
 */
#include "config/product/EncodingConversions.h"

#include "config/product/InstallationLanguage.h"
#include "config/errors/ConfigurationErrors.h"
#include "encoding/CowString.h"
#include "encoding/QtCodecInputBuffer.h"
#include "encoding/QtCodecOutputBuffer.h"
#include "encoding/QtCodecTable.h"
#include "encoding/Destinations.h"
#include "encoding/Sources.h"
#include "encoding/TranslateEncoding.h"

#include <algorithm>
#include <iterator>
#include <sstream>

namespace {
bool isCopy(EncodingKind kind)
{
    // eceNone means no conversion, and eceEUC is already the internal encoding, so both return the
    // text as it is.
    return kind == eceNone || kind == eceEUC;
}

// Copies every byte of the input to the output.
void copyStream(std::ostream& output, std::istream& input)
{
    std::copy(std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>(),
              std::ostreambuf_iterator<char>(output));
}

// A side of the codec road has its codec: eceNone passes bytes unchanged,
// every other kind needs one (the JIS kinds and eceInvalid have none).
bool codecAvailable(EncodingKind kind)
{
    return kind == eceNone || codecOfKind(kind) != nullptr;
}
} // namespace

std::string translateString(const C_Product* product, const std::string& text, EncodingKind from, EncodingKind to)
{
    if (from != eceUTF && to != eceUTF) {
        StringSource source;
        // The source is built from c_str, so it ends at the first NUL byte of text.
        source.setText(CowString(text.c_str()));
        StringDestination destination;
        translateEncoding(source, destination, from, to);
        // Building from c_str cuts the result at its first NUL byte as well.
        return std::string(destination.text().c_str());
    }
    return translateStringThroughCodecs(product, text, from, to);
}

std::string translateStringThroughCodecs(const C_Product* product, const std::string& text, EncodingKind from,
                                         EncodingKind to)
{
    std::istringstream input(text);
    std::ostringstream output;
    // detectMark is false, so a byte-order mark in the text never chooses the input codec.
    if (!translateStream(product, {&output, to}, {&input, from}, false))
        throw QL_TranslateException("Cannot convert text from " + encodingName(from) + " to " + encodingName(to)
                                    + ": no text codec\n");
    return output.str();
}

std::string toEncoding(const std::string& text, const C_Product* product, EncodingKind kind)
{
    // For example, toEncoding(text, eceSJIS) runs translateString(product, text, eceEUC, eceSJIS),
    // which takes the road without UTF-8.
    return isCopy(kind) ? text : translateString(product, text, eceEUC, kind);
}

std::string toEncoding(const std::string& text, EncodingKind kind)
{
    // The current product may be null. product only reaches translateStream, which does not read
    // it.
    return toEncoding(text, currentProduct(), kind);
}

std::string fromEncoding(const std::string& text, const C_Product* product, EncodingKind kind)
{
    return isCopy(kind) ? text : translateString(product, text, kind, eceEUC);
}

std::string fromEncoding(const std::string& text, EncodingKind kind)
{
    return fromEncoding(text, currentProduct(), kind);
}

std::string toProductEncoding(const std::string& text)
{
    return toEncoding(text, productEncoding());
}

std::string fromProductEncoding(const std::string& text, const C_Product& product)
{
    return fromEncoding(text, &product, productEncoding(product));
}

std::string fromProductEncoding(const std::string& text)
{
    return fromEncoding(text, productEncoding());
}

bool translateStream(const C_Product* /*product*/, EncodedOutput output, EncodedInput input, bool detectMark)
{
    // Equal kinds are copied byte for byte. UTF-8 to UTF-8 still goes through the codec road
    // below.
    if (input.kind == output.kind && input.kind != eceUTF) {
        copyStream(*output.stream, *input.stream);
        return !output.stream->fail();
    }
    if (input.kind != eceUTF && output.kind != eceUTF) return translateStreamEncoding(output, input);

    // The codec road. A missing codec is a failure, found before any byte
    // is read, so nothing is read or written then.
    if (!loadCodecPlugins() || !codecAvailable(input.kind) || !codecAvailable(output.kind)) return false;

    QL_IUTF8Streambuf inputBuffer(input.stream, codecOfKind(input.kind), detectMark);
    // IgnoreHeader keeps the Qt encoder from writing a byte-order mark to the output.
    QL_OUTF8Streambuf outputBuffer(output.stream, codecOfKind(output.kind), QTextCodec::IgnoreHeader);
    std::istream utf8Input(&inputBuffer);
    std::ostream utf8Output(&outputBuffer);
    copyStream(utf8Output, utf8Input);
    // finish is called while both buffers are still alive. Its result and the output stream's
    // state together decide the return value.
    const bool written = outputBuffer.finish();
    return written && !output.stream->fail();
}

bool translateStreamEncoding(EncodedOutput output, EncodedInput input)
{
    StreamSource source(input.stream);
    StreamDestination destination(output.stream);
    translateEncoding(source, destination, input.kind, output.kind);
    return !output.stream->fail();
}

bool encodedStringsDiffer(const std::string& a, const std::string& b)
{
    // Because isCopy(eceEUC) holds, toEncoding returns both texts unchanged, so this is a plain
    // byte comparison.
    return toEncoding(a, eceEUC).compare(toEncoding(b, eceEUC)) != 0;
}

bool encodedStringsEqual(const std::string& a, const std::string& b)
{
    return !encodedStringsDiffer(a, b);
}

bool encodedStringLess(const std::string& a, const std::string& b)
{
    // std::string::compare orders chars as unsigned char, so bytes of 0x80 and above sort after
    // ASCII.
    return toEncoding(a, eceEUC).compare(toEncoding(b, eceEUC)) < 0;
}

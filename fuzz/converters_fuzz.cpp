// Fuzz target for the text conversions: the first byte chooses an input and
// an output encoding (UTF-8 included) and whether a byte-order mark may
// choose the input's codec; the rest is the text. Every pair is run through
// the string and the stream interfaces. Checked: no crash, output at most a
// few times the input, the string interface gives what the stream interface
// gives for the text up to its first NUL (so nothing is cut short by a NUL
// the converters wrote), valid UTF-8 survives UTF-8 to UTF-8, and valid EUC
// and Shift_JIS text built from the input survive the round trips that the
// converters promise.

#include "FuzzSupport.h"

#include "config/EncodingConversions.h"
#include "config/QL_TranslateException.h"
#include "encoding/StreamDestination.h"
#include "encoding/StreamSource.h"
#include "encoding/StringDestination.h"
#include "encoding/StringSource.h"
#include "encoding/TranslateEncoding.h"

#include <QString>

#include <sstream>

using fuzzsupport::require;

namespace {

std::string throughString(const std::string& text, EncodingKind from, EncodingKind to)
{
    StringSource source;
    source.setText(CowString(text.data(), text.size()));
    StringDestination destination;
    translateEncoding(source, destination, from, to);
    return std::string(destination.text().c_str(), destination.text().length());
}

std::string throughStream(const std::string& text, EncodingKind from, EncodingKind to)
{
    std::istringstream input(text);
    std::ostringstream output;
    StreamSource source(&input);
    StreamDestination destination(&output);
    translateEncoding(source, destination, from, to);
    return output.str();
}

bool bounded(const std::string& output, const std::string& input)
{
    return output.size() <= 6 * input.size() + 16;
}

// Valid text built from the input bytes: ASCII (no control byte but line
// ends), EUC plane-1 characters, and, when asked, half-width katakana and
// plane-2 characters.
std::string validEuc(const std::string& bytes, bool katakana, bool plane2)
{
    std::string text;
    for (std::size_t i = 0; i + 2 < bytes.size(); i += 3) {
        const unsigned char kind = static_cast<unsigned char>(bytes[i]);
        const unsigned char a = static_cast<unsigned char>(bytes[i + 1]);
        const unsigned char b = static_cast<unsigned char>(bytes[i + 2]);
        switch (kind % 4) {
        case 0:
            text += a % 16 == 0 ? '\n' : static_cast<char>(0x20 + a % 0x5F);
            break;
        case 1:
            text += static_cast<char>(0xA1 + a % 94);
            text += static_cast<char>(0xA1 + b % 94);
            break;
        case 2:
            if (katakana) {
                text += '\x8E';
                text += static_cast<char>(0xA1 + a % 63);
            }
            break;
        case 3:
            if (plane2) {
                text += '\x8F';
                text += static_cast<char>(0xA1 + a % 94);
                text += static_cast<char>(0xA1 + b % 94);
            }
            break;
        }
    }
    return text;
}

// Valid Shift_JIS text: ASCII, two-byte characters with lead bytes 0x81-0x9F
// and 0xE0-0xEF, half-width katakana.
std::string validSjis(const std::string& bytes)
{
    std::string text;
    for (std::size_t i = 0; i + 2 < bytes.size(); i += 3) {
        const unsigned char kind = static_cast<unsigned char>(bytes[i]);
        const unsigned char a = static_cast<unsigned char>(bytes[i + 1]);
        const unsigned char b = static_cast<unsigned char>(bytes[i + 2]);
        switch (kind % 3) {
        case 0:
            text += a % 16 == 0 ? '\n' : static_cast<char>(0x20 + a % 0x5F);
            break;
        case 1: {
            const unsigned lead = a % 47;
            text += static_cast<char>(lead < 31 ? 0x81 + lead : 0xE0 + (lead - 31));
            const unsigned trail = b % 188;  // 0x40-0x7E, 0x80-0xFC
            text += static_cast<char>(trail < 63 ? 0x40 + trail : 0x80 + (trail - 63));
            break;
        }
        case 2:
            text += static_cast<char>(0xA1 + a % 63);
            break;
        }
    }
    return text;
}

void checkOwnConverters(const std::string& text, EncodingKind from, EncodingKind to)
{
    const std::string viaStream = throughStream(text, from, to);
    require(bounded(viaStream, text), "stream output bounded");
    const std::string prefix = text.substr(0, text.find('\0'));
    const std::string viaString = throughString(text, from, to);
    require(viaString.find('\0') == std::string::npos, "no NUL from text without NUL");
    require(viaString == throughStream(prefix, from, to), "string and stream interfaces agree");
    require(translateString(nullptr, text, from, to) == viaString, "string conversion keeps the whole text");
}

void checkCodecRoad(const std::string& text, EncodingKind from, EncodingKind to, bool detectMark)
{
    std::string viaString;
    bool converted = true;
    try {
        viaString = translateString(nullptr, text, from, to);
    } catch (const QL_TranslateException&) {
        converted = false;  // a JIS kind has no codec
    }
    std::istringstream input(text);
    std::ostringstream output;
    const bool streamed = translateStream(nullptr, {&output, to}, {&input, from}, detectMark);
    require(streamed == converted, "string and stream agree on the codec");
    if (!converted) return;
    require(bounded(viaString, text) && bounded(output.str(), text), "codec output bounded");
    if (!detectMark) require(output.str() == viaString, "string and stream interfaces agree");

    if (from == eceUTF && to == eceUTF && QString::fromUtf8(text.data(), static_cast<int>(text.size())).toUtf8()
                                              == QByteArray(text.data(), static_cast<int>(text.size()))) {
        // Valid UTF-8 comes back byte for byte, but for a mark at the start.
        const bool marked = text.compare(0, 3, "\xEF\xBB\xBF") == 0;
        require(viaString == (marked ? text.substr(3) : text), "valid UTF-8 survives UTF-8 to UTF-8");
    }
}

void checkRoundTrips(const std::string& bytes)
{
    // EUC without plane 2 through Shift_JIS and back.
    const std::string euc = validEuc(bytes, true, false);
    require(throughString(throughString(euc, eceEUC, eceSJIS), eceSJIS, eceEUC) == euc, "EUC -> SJIS -> EUC");
    require(throughStream(throughStream(euc, eceEUC, eceSJIS), eceSJIS, eceEUC) == euc, "EUC -> SJIS -> EUC");
    // EUC without half-width katakana (which JIS widens) through each JIS kind.
    const std::string wide = validEuc(bytes, false, true);
    for (EncodingKind jis : {eceOldJIS, eceNewJIS, eceNECJIS}) {
        require(throughString(throughString(wide, eceEUC, jis), jis, eceEUC) == wide, "EUC -> JIS -> EUC");
        require(throughStream(throughStream(wide, eceEUC, jis), jis, eceEUC) == wide, "EUC -> JIS -> EUC");
    }
    // Shift_JIS through EUC and back.
    const std::string sjis = validSjis(bytes);
    require(throughString(throughString(sjis, eceSJIS, eceEUC), eceEUC, eceSJIS) == sjis, "SJIS -> EUC -> SJIS");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::silenceStreams();
    fuzzsupport::Input input(data, size);
    const unsigned selector = input.byte();
    const EncodingKind from = static_cast<EncodingKind>(1 + selector % 7);
    const EncodingKind to = static_cast<EncodingKind>(1 + (selector / 7) % 7);
    const bool detectMark = selector >= 128;
    const std::string text = input.rest();

    if (from != eceUTF && to != eceUTF)
        checkOwnConverters(text, from, to);
    else
        checkCodecRoad(text, from, to, detectMark);
    checkRoundTrips(text);
    return 0;
}

/*
 * identifierFromOutput chooses the form: output with no NUL that decodes to UTF-8 and back to the
 * same bytes stays as trimmed text; anything else goes, trimmed only of ASCII white space by
 * trimmedAscii, to escaped.
 */
#include "driver/identify/IdentifierText.h"

const char* const escapedIdentifierMarker = "\\bytes:";

namespace {

bool isAsciiSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

QByteArray trimmedAscii(const QByteArray& bytes)
{
    int begin = 0;
    int end = bytes.size();
    while (begin < end && isAsciiSpace(bytes[begin])) ++begin;
    while (end > begin && isAsciiSpace(bytes[end - 1])) --end;
    return bytes.mid(begin, end - begin);
}

QString escaped(const QByteArray& bytes)
{
    static const char hex[] = "0123456789abcdef";
    QString text = QString::fromLatin1(escapedIdentifierMarker);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // A printable backslash is escaped as well, so every backslash after the marker starts a
        // hex pair: the bytes 'a', 0x0a, '\' give "\bytes:a\x0a\x5c".
        if (byte >= 0x20 && byte < 0x7f && byte != '\\') {
            text += QLatin1Char(c);
        } else {
            text += QLatin1String("\\x");
            text += QLatin1Char(hex[byte >> 4]);
            text += QLatin1Char(hex[byte & 0xf]);
        }
    }
    return text;
}

}  // namespace

QString identifierFromOutput(const QByteArray& output)
{
    if (!output.contains('\0')) {
        const QString text = QString::fromUtf8(output);
        // Text only when it gives back every byte.
        if (text.toUtf8() == output) {
            // QString::trimmed also cuts non-ASCII Unicode white space, which the escaped form
            // keeps.
            const QString trimmed = text.trimmed();
            if (!trimmed.startsWith(QLatin1String(escapedIdentifierMarker)))
                return trimmed;
            // The marker's own backslash becomes "\x5c" here, so the result cannot equal the plain
            // text.
            return escaped(trimmed.toUtf8());
        }
    }
    return escaped(trimmedAscii(output));
}

/*
 * Provides escaping and encoding helpers. xmlEscape replaces the three markup characters byte by
 * byte. The UTF-8 converters decode through a QString from the local 8-bit encoding; internal text
 * is first converted to the product encoding.
 */
#include "driver/text/XmlText.h"

#include "config/product/EncodingConversions.h"

#include <QByteArray>
#include <QString>

std::string xmlEscape(const std::string& text)
{
    std::string result;
    // Reserves the input's size; each escaped character then needs three or four bytes more.
    result.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': result += "&amp;"; break;
        case '<': result += "&lt;"; break;
        case '>': result += "&gt;"; break;
        default: result += c; break;
        }
    }
    return result;
}

std::string localToUtf8(const std::string& text)
{
    const QByteArray utf8 = QString::fromLocal8Bit(text.c_str()).toUtf8();
    return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

std::string internalToUtf8(const std::string& text)
{
    return localToUtf8(toProductEncoding(text));
}

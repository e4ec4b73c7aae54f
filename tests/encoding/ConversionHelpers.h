#pragma once

// Small helpers shared by the encoding tests: run a converter over a byte
// string, and run glibc's iconv program as an outside reference.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTextCodec>
#include <string>
#include <vector>

#include "encoding/Destinations.h"
#include "encoding/Sources.h"
#include "encoding/TranslateEncoding.h"

namespace enctest {

inline std::string bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s.push_back(static_cast<char>(v));
    return s;
}

// Runs translateEncoding over text (which must hold no NUL byte).
inline std::string translate(const std::string& text, EncodingKind from, EncodingKind to)
{
    StringSource source;
    source.setText(CowString(text.data(), text.size()));
    StringDestination destination;
    translateEncoding(source, destination, from, to);
    return std::string(destination.text().c_str(), destination.text().length());
}

// Runs a converter taking (Source&, Destination&) over text.
template <class Converter>
std::string run(Converter converter, const std::string& text)
{
    StringSource source;
    source.setText(CowString(text.data(), text.size()));
    StringDestination destination;
    converter(source, destination);
    return std::string(destination.text().c_str(), destination.text().length());
}

// Hex dump for readable failure messages.
inline std::string hex(const std::string& s)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (!out.empty())
            out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Decodes input with `iconv -c -f from -t UTF-8` and splits the result at
// '\n'. Empty when iconv cannot be run (*ok then false).
inline QStringList iconvLines(const QByteArray& input, const char* from, bool* ok)
{
    QProcess iconv;
    iconv.start("iconv", QStringList() << "-c" << "-f" << from << "-t" << "UTF-8");
    *ok = iconv.waitForStarted(30000);
    if (!*ok)
        return {};
    iconv.write(input);
    iconv.closeWriteChannel();
    *ok = iconv.waitForFinished(60000);
    const QByteArray output = iconv.readAllStandardOutput();
    return QString::fromUtf8(output).split('\n');
}

// Decodes bytes with a Qt codec; *valid is false when it met invalid input.
inline QString qtDecode(const char* codecName, const std::string& text, bool* valid = nullptr)
{
    QTextCodec* codec = QTextCodec::codecForName(codecName);
    if (!codec) {
        if (valid)
            *valid = false;
        return QString();
    }
    QTextCodec::ConverterState state;
    const QString result = codec->toUnicode(text.data(), static_cast<int>(text.size()), &state);
    if (valid)
        *valid = state.invalidChars == 0 && state.remainingChars == 0;
    return result;
}

inline std::string codepoints(const QString& s)
{
    std::string out;
    for (uint u : s.toUcs4()) {
        if (!out.empty())
            out += ' ';
        out += "U+" + QString::number(u, 16).toUpper().rightJustified(4, '0').toStdString();
    }
    return out;
}

}  // namespace enctest

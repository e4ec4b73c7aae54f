#include "encoding/QtCodecInputBuffer.h"

#include "encoding/ByteOrderMark.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstring>

namespace {
const char kReplacementUtf8[] = "\xEF\xBF\xBD";
}

QL_IUTF8Streambuf::QL_IUTF8Streambuf(std::istream* source, QTextCodec* codec, bool detectMark)
    : QL_IUTF8Streambuf(source, codec, detectMark, 1024, 8)
{
}

QL_IUTF8Streambuf::QL_IUTF8Streambuf(std::istream* source, QTextCodec* codec, bool detectMark, std::size_t size,
                                     std::size_t putback)
    : m_source(source), m_detectMark(detectMark), m_codec(codec), m_putback(std::max<std::size_t>(putback, 1)),
      m_readSize(std::max(size, putback)), m_buffer(m_putback + m_readSize), m_raw(m_readSize)
{
    setg(m_buffer.data(), m_buffer.data(), m_buffer.data());
}

std::size_t QL_IUTF8Streambuf::fill(std::size_t kept)
{
    // Keep the last bytes served in front of the new ones for putback.
    std::vector<char> putbackBytes(egptr() - kept, egptr());

    for (;;) {
        if (m_ended || m_source == nullptr) return 0;

        // A stream that failed (also by the short read at its end) yields
        // nothing more; the end is then handled below.
        const bool atStart = !m_started;
        std::size_t n = 0;
        if (!m_source->fail()) {
            m_source->read(m_raw.data(), static_cast<std::streamsize>(m_raw.size()));
            n = static_cast<std::size_t>(m_source->gcount());
        }
        m_started = true;

        const char* data = m_raw.data();
        std::size_t length = n;
        QByteArray converted;
        if (m_codec != nullptr) {
            if (n == 0) {
                // The input ended: a character still held by the converter
                // is incomplete and is served as U+FFFD instead of vanishing.
                m_ended = true;
                if (m_state.remainingChars != 0 || m_state.invalidChars != 0) {
                    m_state.remainingChars = 0;
                    m_state.invalidChars = 0;
                    m_invalid = true;
                    data = kReplacementUtf8;
                    length = 3;
                } else {
                    // Codecs backed by ICU keep an incomplete character
                    // inside their converter without telling the state.
                    // A line end pushed behind it brings it out.
                    converted = heldCharacter();
                    if (converted.isEmpty()) return 0;
                    m_invalid = true;
                    data = converted.constData();
                    length = static_cast<std::size_t>(converted.size());
                }
            } else {
                // Only the bytes actually read may be taken for a mark.
                if (m_detectMark && atStart)
                    m_codec = codecFromByteOrderMark(m_codec, std::vector<char>(m_raw.data(), m_raw.data() + n));
                const QString text = m_codec->toUnicode(m_raw.data(), static_cast<int>(n), &m_state);
                // Once a character came out (or more bytes than any mark has
                // were read), the header is over: a U+FEFF later on is text.
                // Qt's UTF-8 decoder does not always note that itself (not
                // after a piece of plain ASCII).
                m_bytesRead += n;
                if (!text.isEmpty() || m_bytesRead >= 4) m_state.flags |= QTextCodec::IgnoreHeader;
                if (m_state.invalidChars != 0) {
                    m_invalid = true;
                    m_state.invalidChars = 0;
                }
                converted = text.toUtf8();
                data = converted.constData();
                length = static_cast<std::size_t>(converted.size());
                // A piece that converts to nothing (a mark alone, the start of
                // a character): read on.
                if (length == 0) continue;
            }
        } else if (n == 0) {
            m_ended = true;
            return 0;
        }

        if (m_buffer.size() < m_putback + length) m_buffer.resize(m_putback + length);
        char* start = m_buffer.data() + m_putback;
        if (!putbackBytes.empty()) std::memcpy(start - putbackBytes.size(), putbackBytes.data(), putbackBytes.size());
        std::memcpy(start, data, length);
        setg(start - putbackBytes.size(), start, start + length);
        return length;
    }
}

QByteArray QL_IUTF8Streambuf::heldCharacter()
{
    const QString probe = m_codec->toUnicode("\n", 1, &m_state);
    if (probe.isEmpty() || probe == QLatin1String("\n")) return QByteArray();
    // What the held bytes became in front of the line end (U+FFFD); when the
    // line end was taken into the held character, the character is broken.
    if (probe.endsWith(QLatin1Char('\n'))) return probe.left(probe.size() - 1).toUtf8();
    return QByteArray(kReplacementUtf8);
}

QL_IUTF8Streambuf::int_type QL_IUTF8Streambuf::underflow()
{
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    const std::size_t kept = std::min<std::size_t>(m_putback, static_cast<std::size_t>(egptr() - eback()));
    if (fill(kept) == 0) return traits_type::eof();
    return traits_type::to_int_type(*gptr());
}

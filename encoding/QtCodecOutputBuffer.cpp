#include "encoding/QtCodecOutputBuffer.h"

#include <QString>

#include <cstring>

namespace {
bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// The length a lead byte announces (2 to 6), 0 when it announces none.
int announcedLength(unsigned char lead)
{
    int ones = 0;
    while (ones < 8 && (lead & (0x80 >> ones))) ++ones;
    return (ones >= 2 && ones <= 6) ? ones : 0;
}
// The text of UTF-8 bytes, as QString::fromUtf8 gives it (each byte of a
// sequence cut at the end becomes U+FFFD), except that a U+FEFF at the
// start stays: the buffer is handed text, and a byte-order mark at the
// start of a file is the business of the side that reads the file.
QString decodeUtf8(const char* data, int size)
{
    static QTextCodec* const utf8 = QTextCodec::codecForMib(106);
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    QString text = utf8->toUnicode(data, size, &state);
    if (state.remainingChars > 0) text += QString(state.remainingChars, QChar::ReplacementCharacter);
    return text;
}
} // namespace

const char* utf8CompletePrefixEnd(const char* begin, const char* end)
{
    if (begin == end) return end;
    const unsigned char last = static_cast<unsigned char>(end[-1]);
    if (last < 0x80) return end;
    if ((last & 0xC0) == 0xC0) return end - 1;

    // Walk back over the continuation bytes to the lead.
    const char* p = end - 1;
    int count = 1;
    while (isContinuation(static_cast<unsigned char>(*p))) {
        if (p == begin || count >= 7) return end;
        --p;
        ++count;
    }
    // p is the lead; count includes it.
    if (announcedLength(static_cast<unsigned char>(*p)) == count) return end;
    return p;
}

QL_OUTF8Streambuf::QL_OUTF8Streambuf(std::ostream* target, QTextCodec* codec, QTextCodec::ConversionFlags flags)
    : QL_OUTF8Streambuf(target, codec, flags, 1024)
{
}

QL_OUTF8Streambuf::QL_OUTF8Streambuf(std::ostream* target, QTextCodec* codec, QTextCodec::ConversionFlags flags,
                                     std::size_t size)
    : m_state(flags), m_target(target), m_codec(codec), m_buffer(size == 0 ? 2 : size + 1),
      m_putSize(size == 0 ? 1 : size)
{
    resetPutArea(0);
}

QL_OUTF8Streambuf::~QL_OUTF8Streambuf()
{
    finish();
}

void QL_OUTF8Streambuf::resetPutArea(std::size_t kept)
{
    setp(m_buffer.data(), m_buffer.data() + m_putSize);
    pbump(static_cast<int>(kept));
}

bool QL_OUTF8Streambuf::convertAndWrite()
{
    char* begin = pbase();
    char* end = pptr();
    if (m_codec == nullptr || begin == end) {
        if (begin != end && m_target) m_target->write(begin, end - begin);
        resetPutArea(0);
        return m_target && m_target->good();
    }

    const char* cut = utf8CompletePrefixEnd(begin, end);
    // Nothing complete: the buffer holds only an incomplete sequence, and
    // it is converted whole so that the writer can go on.
    if (cut == begin) cut = end;
    const QString text = decodeUtf8(begin, static_cast<int>(cut - begin));
    if (text.contains(QChar::ReplacementCharacter)) m_invalid = true;
    const QByteArray bytes = m_codec->fromUnicode(text.constData(), text.size(), &m_state);
    if (m_target) m_target->write(bytes.constData(), bytes.size());

    const std::size_t kept = static_cast<std::size_t>(end - cut);
    if (kept) std::memmove(m_buffer.data(), cut, kept);
    resetPutArea(kept);
    return m_target && m_target->good();
}

bool QL_OUTF8Streambuf::finish()
{
    // A second pass converts an incomplete sequence that the first one kept.
    bool good = true;
    for (int pass = 0; pass < 2 && pptr() != pbase(); ++pass) good = convertAndWrite() && good;
    if (m_target) m_target->flush();
    return good && m_target && m_target->good();
}

QL_OUTF8Streambuf::int_type QL_OUTF8Streambuf::overflow(int_type c)
{
    if (!convertAndWrite()) return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    // The put area may still be full of one long incomplete sequence.
    if (pptr() == epptr()) return traits_type::eof();
    return sputc(traits_type::to_char_type(c));
}

int QL_OUTF8Streambuf::sync()
{
    return convertAndWrite() ? 0 : -1;
}

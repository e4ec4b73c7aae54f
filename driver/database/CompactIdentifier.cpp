#include "driver/database/CompactIdentifier.h"

namespace {

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

}  // namespace

CompactIdentifier::CompactIdentifier(const QString& text)
{
    if (text.size() == 32) {
        m_isDigest = true;
        for (int i = 0; i < 16 && m_isDigest; ++i) {
            const int high = hexValue(text[2 * i]);
            const int low = hexValue(text[2 * i + 1]);
            if (high < 0 || low < 0)
                m_isDigest = false;
            else
                m_digest[std::size_t(i)] = std::uint8_t(high << 4 | low);
        }
    }
    if (!m_isDigest)
        m_text = text;
}

QString CompactIdentifier::text() const
{
    if (!m_isDigest)
        return m_text;
    static const char digits[] = "0123456789abcdef";
    QString text(32, Qt::Uninitialized);
    for (std::size_t i = 0; i < 16; ++i) {
        text[int(2 * i)] = QLatin1Char(digits[m_digest[i] >> 4]);
        text[int(2 * i + 1)] = QLatin1Char(digits[m_digest[i] & 15]);
    }
    return text;
}

bool CompactIdentifier::operator==(const CompactIdentifier& other) const
{
    // A text of 32 lower-case hex digits is always held as a digest, so two
    // forms never hold one text.
    if (m_isDigest != other.m_isDigest)
        return false;
    return m_isDigest ? m_digest == other.m_digest : m_text == other.m_text;
}

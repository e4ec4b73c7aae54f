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
        Digest digest;
        bool isDigest = true;
        for (int i = 0; i < 16 && isDigest; ++i) {
            const int high = hexValue(text[2 * i]);
            const int low = hexValue(text[2 * i + 1]);
            if (high < 0 || low < 0)
                isDigest = false;
            else
                digest[std::size_t(i)] = std::uint8_t(high << 4 | low);
        }
        if (isDigest) {
            m_value = digest;
            return;
        }
    }
    m_value = text;
}

QString CompactIdentifier::text() const
{
    const Digest* digest = std::get_if<Digest>(&m_value);
    if (digest == nullptr)
        return std::get<QString>(m_value);
    static const char digits[] = "0123456789abcdef";
    QString text(32, Qt::Uninitialized);
    for (std::size_t i = 0; i < 16; ++i) {
        text[int(2 * i)] = QLatin1Char(digits[(*digest)[i] >> 4]);
        text[int(2 * i + 1)] = QLatin1Char(digits[(*digest)[i] & 15]);
    }
    return text;
}

bool CompactIdentifier::operator==(const CompactIdentifier& other) const
{
    // A text of 32 lower-case hex digits is always held as a digest, so two
    // forms never hold one text.
    return m_value == other.m_value;
}

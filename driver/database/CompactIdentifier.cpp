/*
 * Packs an identifier into 17 bytes: a text of exactly 32 lower-case hex digits is kept as its 16
 * digest bytes, and any other non-null text as a pointer to a heap copy written into the same
 * bytes. m_isDigest says which reading holds. Copying duplicates the heap text, the destructor
 * deletes it, text() rebuilds the hex form, and == compares like forms only.
 */
#include "driver/database/CompactIdentifier.h"

#include <cstring>

namespace {

// Upper-case digits give -1, so a text with them is kept as a heap copy, not as a digest.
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

// Sixteen bytes plus the flag at alignment 1, so the pointer inside m_bytes is read and written
// through memcpy.
static_assert(alignof(CompactIdentifier) == 1 && sizeof(CompactIdentifier) == 17, "a record packs the identifier");

CompactIdentifier::CompactIdentifier(const QString& text)
{
    if (text.size() == 32) {
        unsigned char digest[16];
        bool isDigest = true;
        // The loop stops at the first pair that is not hex; the pair "a3", for example, gives 10
        // << 4 | 3 = 163.
        for (int i = 0; i < 16 && isDigest; ++i) {
            const int high = hexValue(text[2 * i]);
            const int low = hexValue(text[2 * i + 1]);
            if (high < 0 || low < 0)
                isDigest = false;
            else
                digest[i] = static_cast<unsigned char>(high << 4 | low);
        }
        if (isDigest) {
            std::memcpy(m_bytes, digest, sizeof digest);
            m_isDigest = true;
            return;
        }
    }
    if (text.isNull())
        return;
    QString* held = new QString(text);
    std::memcpy(m_bytes, &held, sizeof held);
}

CompactIdentifier::CompactIdentifier(const CompactIdentifier& other) : m_isDigest(other.m_isDigest)
{
    if (m_isDigest) {
        std::memcpy(m_bytes, other.m_bytes, sizeof m_bytes);
        return;
    }
    if (const QString* text = other.heldText()) {
        QString* held = new QString(*text);
        std::memcpy(m_bytes, &held, sizeof held);
    }
}

CompactIdentifier::~CompactIdentifier()
{
    if (!m_isDigest)
        delete heldText();
}

QString* CompactIdentifier::heldText() const
{
    QString* held;
    std::memcpy(&held, m_bytes, sizeof held);
    return held;
}

QString CompactIdentifier::text() const
{
    if (!m_isDigest) {
        const QString* held = heldText();
        return held ? *held : QString();
    }
    static const char digits[] = "0123456789abcdef";
    QString text(32, Qt::Uninitialized);
    for (int i = 0; i < 16; ++i) {
        // Byte 163 is split into digits[10] = 'a' and digits[3] = '3', rebuilding "a3".
        text[2 * i] = QLatin1Char(digits[m_bytes[i] >> 4]);
        text[2 * i + 1] = QLatin1Char(digits[m_bytes[i] & 15]);
    }
    return text;
}

bool CompactIdentifier::operator==(const CompactIdentifier& other) const
{
    // A text of 32 lower-case hex digits is always held as a digest, so two
    // forms never hold one text.
    if (m_isDigest != other.m_isDigest)
        return false;
    if (m_isDigest)
        return std::memcmp(m_bytes, other.m_bytes, sizeof m_bytes) == 0;
    const QString* a = heldText();
    const QString* b = other.heldText();
    return (a ? *a : QString()) == (b ? *b : QString());
}

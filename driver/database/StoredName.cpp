#include "driver/database/StoredName.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// The name is held as Latin-1 bytes when every character fits in one.
bool fitsLatin1(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() > 0xff)
            return false;
    return true;
}

char16_t asciiLower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
}

// A Latin-1 block: its size, then its bytes.
int blockSize(std::uintptr_t bits)
{
    int size;
    std::memcpy(&size, reinterpret_cast<const char*>(bits & ~std::uintptr_t(1)), sizeof size);
    return size;
}

const unsigned char* blockBytes(std::uintptr_t bits)
{
    return reinterpret_cast<const unsigned char*>(bits & ~std::uintptr_t(1)) + sizeof(int);
}

std::uintptr_t makeBlock(const unsigned char* bytes, int size)
{
    char* block = static_cast<char*>(std::malloc(sizeof(int) + std::size_t(size)));
    if (block == nullptr)
        throw std::bad_alloc();
    std::memcpy(block, &size, sizeof size);
    if (size > 0)
        std::memcpy(block + sizeof size, bytes, std::size_t(size));
    return reinterpret_cast<std::uintptr_t>(block) | 1;
}

}  // namespace

StoredName::StoredName(const QString& text) : m_bits(0)
{
    if (text.isNull())
        return;
    if (!fitsLatin1(text)) {
        m_bits = reinterpret_cast<std::uintptr_t>(new QString(text));
        return;
    }
    const QByteArray bytes = text.toLatin1();
    m_bits = makeBlock(reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size());
}

StoredName::StoredName(const StoredName& other) : m_bits(0)
{
    if (other.m_bits == 0)
        return;
    if (other.m_bits & 1)
        m_bits = makeBlock(blockBytes(other.m_bits), blockSize(other.m_bits));
    else
        m_bits = reinterpret_cast<std::uintptr_t>(new QString(*reinterpret_cast<const QString*>(other.m_bits)));
}

StoredName::~StoredName()
{
    if (m_bits & 1)
        std::free(reinterpret_cast<void*>(m_bits & ~std::uintptr_t(1)));
    else
        delete reinterpret_cast<QString*>(m_bits);
}

QString StoredName::text() const
{
    if (m_bits == 0)
        return QString();
    if (!(m_bits & 1))
        return *reinterpret_cast<const QString*>(m_bits);
    const int size = blockSize(m_bits);
    // The empty name stays the empty text, not the null one.
    if (size == 0)
        return QStringLiteral("");
    return QString::fromLatin1(reinterpret_cast<const char*>(blockBytes(m_bits)), size);
}

StoredName::Units StoredName::units() const
{
    if (m_bits == 0)
        return Units{nullptr, nullptr, 0};
    if (m_bits & 1)
        return Units{blockBytes(m_bits), nullptr, blockSize(m_bits)};
    const QString& text = *reinterpret_cast<const QString*>(m_bits);
    return Units{nullptr, text.constData(), text.size()};
}

bool StoredNameOrder::operator()(const StoredName& a, const StoredName& b) const
{
    const StoredName::Units ua = a.units();
    const StoredName::Units ub = b.units();
    const int size = ua.size < ub.size ? ua.size : ub.size;
    int i = 0;
    if (ua.latin1 && ub.latin1) {
        // Names share long directory prefixes: equal bytes need no folding.
        while (i < size && ua.latin1[i] == ub.latin1[i]) ++i;
    }
    for (; i < size; ++i) {
        const char16_t ca = asciiLower(ua[i]);
        const char16_t cb = asciiLower(ub[i]);
        if (ca != cb)
            return ca < cb;
    }
    return ua.size < ub.size;
}

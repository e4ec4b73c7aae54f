#include "driver/database/StoredName.h"

#include "core/U_BlockArena.h"
#include "core/U_Hash.h"

#include <cstddef>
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

// The source path's variable, which begins every name below it.
const char rootVariable[] = "$ROOTPATH";
const int rootVariableSize = int(sizeof rootVariable - 1);
const std::uintptr_t latin1Bit = 1;
const std::uintptr_t rootBit = 2;
const std::uintptr_t arenaBit = 4;
const std::uintptr_t bitsMask = latin1Bit | rootBit | arenaBit;

char16_t asciiLower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
}

// A Latin-1 block: its size, then its bytes.
int blockSize(std::uintptr_t bits)
{
    int size;
    std::memcpy(&size, reinterpret_cast<const char*>(bits & ~bitsMask), sizeof size);
    return size;
}

const unsigned char* blockBytes(std::uintptr_t bits)
{
    return reinterpret_cast<const unsigned char*>(bits & ~bitsMask) + sizeof(int);
}

std::uintptr_t makeBlock(const unsigned char* bytes, int size, std::uintptr_t bits, U_BlockArena* arena = nullptr)
{
    static_assert(alignof(std::max_align_t) > bitsMask, "a block's address leaves its low bits free");
    // The low bits of the block's address are the flags.
    char* block = arena ? arena->allocate<bitsMask + 1>(sizeof(int) + std::size_t(size))
                        : static_cast<char*>(std::malloc(sizeof(int) + std::size_t(size)));
    if (block == nullptr)
        throw std::bad_alloc();
    if (arena)
        bits |= arenaBit;
    std::memcpy(block, &size, sizeof size);
    if (size > 0)
        std::memcpy(block + sizeof size, bytes, std::size_t(size));
    return reinterpret_cast<std::uintptr_t>(block) | bits;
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
    const bool belowRoot = bytes.startsWith(rootVariable);
    const int skip = belowRoot ? rootVariableSize : 0;
    m_bits = makeBlock(reinterpret_cast<const unsigned char*>(bytes.constData()) + skip, bytes.size() - skip,
                       latin1Bit | (belowRoot ? rootBit : 0));
}

StoredName::StoredName(const StoredName& other) : m_bits(0)
{
    if (other.m_bits == 0)
        return;
    if (other.m_bits & latin1Bit)
        m_bits = makeBlock(blockBytes(other.m_bits), blockSize(other.m_bits), other.m_bits & (latin1Bit | rootBit));
    else
        m_bits = reinterpret_cast<std::uintptr_t>(new QString(*reinterpret_cast<const QString*>(other.m_bits)));
}

StoredName::StoredName(const StoredName& other, U_BlockArena& arena) : m_bits(0)
{
    if (!(other.m_bits & latin1Bit)) {
        StoredName copy(other);
        std::swap(m_bits, copy.m_bits);
        return;
    }
    m_bits = makeBlock(blockBytes(other.m_bits), blockSize(other.m_bits), other.m_bits & (latin1Bit | rootBit), &arena);
}

StoredName::~StoredName()
{
    if (m_bits & arenaBit)
        return;
    if (m_bits & latin1Bit)
        std::free(reinterpret_cast<void*>(m_bits & ~bitsMask));
    else
        delete reinterpret_cast<QString*>(m_bits);
}

QString StoredName::text() const
{
    if (m_bits == 0)
        return QString();
    if (!(m_bits & latin1Bit))
        return *reinterpret_cast<const QString*>(m_bits);
    const int size = blockSize(m_bits);
    const QString rest = QString::fromLatin1(reinterpret_cast<const char*>(blockBytes(m_bits)), size);
    if (m_bits & rootBit)
        return QLatin1String(rootVariable) + rest;
    // The empty name stays the empty text, not the null one.
    if (size == 0)
        return QStringLiteral("");
    return rest;
}

StoredName::Units StoredName::units() const
{
    if (m_bits == 0)
        return Units{0, nullptr, nullptr, 0};
    if (m_bits & latin1Bit) {
        const int prefix = (m_bits & rootBit) ? rootVariableSize : 0;
        return Units{prefix, blockBytes(m_bits), nullptr, prefix + blockSize(m_bits)};
    }
    const QString& text = *reinterpret_cast<const QString*>(m_bits);
    return Units{0, nullptr, text.constData(), text.size()};
}

char16_t StoredName::Units::operator[](int i) const
{
    if (i < prefix)
        return char16_t(rootVariable[i]);
    return latin1 ? char16_t(latin1[i - prefix]) : utf16[i].unicode();
}

namespace {

char16_t asIs(char16_t c)
{
    return c;
}

// Compares two names code unit by code unit, each read through `fold`, a
// proper prefix first: below zero when `a` comes first, zero when they are
// one name, above zero when `b` comes first.
template <char16_t (*fold)(char16_t)>
int nameCompare(const StoredName& a, const StoredName& b)
{
    const StoredName::Units ua = a.units();
    const StoredName::Units ub = b.units();
    const int size = ua.size < ub.size ? ua.size : ub.size;
    int i = 0;
    if (ua.latin1 && ub.latin1 && ua.prefix == ub.prefix) {
        // Names share long directory prefixes: equal bytes need no folding.
        i = ua.prefix < size ? ua.prefix : size;
        const int bytes = size - i;
        int j = 0;
        while (j < bytes && ua.latin1[j] == ub.latin1[j]) ++j;
        i += j;
    }
    for (; i < size; ++i) {
        const char16_t ca = fold(ua[i]);
        const char16_t cb = fold(ub[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return ua.size < ub.size ? -1 : ua.size > ub.size ? 1 : 0;
}

}  // namespace

bool StoredNameOrder::operator()(const StoredName& a, const StoredName& b) const
{
    return nameCompare<asciiLower>(a, b) < 0;
}

bool StoredNameSame::operator()(const StoredName& a, const StoredName& b) const
{
    return nameCompare<asciiLower>(a, b) == 0;
}

bool StoredNameTextOrder::operator()(const StoredName& a, const StoredName& b) const
{
    return nameCompare<asIs>(a, b) < 0;
}

std::uint64_t StoredNameHash::operator()(const StoredName& name) const
{
    // FNV-1a over the folded code units, low byte first. A Latin-1 name's
    // units are its prefix's and its bytes, read without a call per unit.
    const StoredName::Units units = name.units();
    U_Fnv1a hash;
    const auto add = [&hash](char16_t unit) {
        const char16_t c = asciiLower(unit);
        hash.add(static_cast<unsigned char>(c & 0xff));
        hash.add(static_cast<unsigned char>(c >> 8));
    };
    if (units.latin1) {
        for (int i = 0; i < units.prefix; ++i) add(static_cast<unsigned char>(rootVariable[i]));
        for (int i = 0; i < units.size - units.prefix; ++i) add(units.latin1[i]);
    } else {
        for (int i = 0; i < units.size; ++i) add(units[i]);
    }
    return hash.value();
}

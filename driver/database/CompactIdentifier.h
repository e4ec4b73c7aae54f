#pragma once
// A file identifier as the run's file table keeps it. Most identifiers are
// MD5 digests, 32 lower-case hex digits: such a one is held as its 16 bytes,
// inside the value; any other text is held as it is, apart. The value is 17
// bytes aligned to one, so that a record packs it with its flags.

#include <QString>

#include <cstdint>
#include <utility>

class CompactIdentifier {
public:
    // The null text.
    CompactIdentifier() = default;
    // The identifier `text` (null, empty or any other). Raises std::bad_alloc
    // for a text that is not a digest.
    CompactIdentifier(const QString& text);
    // Raise std::bad_alloc as the constructor from a text.
    CompactIdentifier(const CompactIdentifier& other);
    CompactIdentifier(CompactIdentifier&& other) noexcept { swap(other); }
    CompactIdentifier& operator=(CompactIdentifier other) noexcept
    {
        swap(other);
        return *this;
    }
    ~CompactIdentifier();

    // The identifier as text (null when made from the null text).
    QString text() const;

    // Equal as texts (the null and the empty text are equal, as QString has it).
    bool operator==(const CompactIdentifier& other) const;
    bool operator!=(const CompactIdentifier& other) const { return !(*this == other); }

private:
    void swap(CompactIdentifier& other) noexcept
    {
        for (int i = 0; i < 16; ++i) std::swap(m_bytes[i], other.m_bytes[i]);
        std::swap(m_isDigest, other.m_isDigest);
    }
    // The text held apart (null for the null text); requires !m_isDigest.
    QString* heldText() const;

    // The digest's 16 bytes, or the address of the text held apart in the
    // first of them (all zero for the null text).
    unsigned char m_bytes[16] = {};
    bool m_isDigest = false;
};

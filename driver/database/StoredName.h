#pragma once
// A stored file name (the value of FR_Name) as the run's file table keeps
// it, one per file of the baseline and of the run. A name whose characters
// all lie in Latin-1 (nearly every path) is held as one byte per character
// in one allocation with its length, without the "$ROOTPATH" that begins
// most of them; any other name, and the null name, as the QString it is.
// The text given back is the text taken in.

#include <QString>

#include <cstddef>
#include <cstdint>

class U_BlockArena;

class StoredName {
public:
    // The name `text` (null, empty or any other). Raises std::bad_alloc.
    StoredName(const QString& text);
    StoredName(const StoredName& other);
    // A copy of `other` whose bytes lie in `arena` (a Latin-1 name; any other
    // is copied as by the copy constructor). The copy must not outlive the
    // arena; a copy of it is a name of its own. Raises std::bad_alloc.
    StoredName(const StoredName& other, U_BlockArena& arena);
    StoredName(StoredName&& other) noexcept : m_bits(other.m_bits) { other.m_bits = 0; }
    StoredName& operator=(StoredName other) noexcept
    {
        std::swap(m_bits, other.m_bits);
        return *this;
    }
    ~StoredName();

    // The name as it was taken in.
    QString text() const;
    operator QString() const { return text(); }

    // The name's UTF-16 code units one by one: a view that costs no copy.
    struct Units {
        int prefix;                  // the characters of "$ROOTPATH" before the bytes (0 or all)
        const unsigned char* latin1; // the bytes, or null
        const QChar* utf16;          // else the code units
        int size;                    // in all, the prefix included
        char16_t operator[](int i) const;
    };
    Units units() const;

private:
    // 0 for the null name; a Latin-1 block ([int size][bytes]) with the
    // lowest bit set, the next one when "$ROOTPATH" goes before the bytes,
    // and the third when the block lies in an arena (not freed with the
    // name); else the address of a QString of its own.
    std::uintptr_t m_bits;
};


// Orders stored names as every path of a run is compared (SourceTree.h,
// PathOrder): code unit by code unit with ASCII letters read in lower case,
// a proper prefix first.
struct StoredNameOrder {
    bool operator()(const StoredName& a, const StoredName& b) const;
};

// Whether StoredNameOrder holds two stored names to be one name, in one
// pass over them.
struct StoredNameSame {
    bool operator()(const StoredName& a, const StoredName& b) const;
};

// Hashes stored names alike that StoredNameOrder holds to be one name (ASCII
// letters read in lower case). Raw: the table that takes it mixes it. Never
// fails.
struct StoredNameHash {
    std::uint64_t operator()(const StoredName& name) const;
};

// Orders stored names as their texts are ordered (QString's operator<): code
// unit by code unit as they are, a proper prefix first. The order in which
// the stored files are walked, whatever the table's own order.
struct StoredNameTextOrder {
    bool operator()(const StoredName& a, const StoredName& b) const;
};

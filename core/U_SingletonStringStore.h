#pragma once
// The process-wide store of interned file names and the handle to an entry.
// Names that are equal but for the case of ASCII letters share one entry,
// whose text is the one interned first.

#include "core/U_BlockArena.h"
#include "core/U_OpenTable.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Three-way file-name order: shorter names first; names of equal length
// byte by byte (unsigned) with A-Z read as a-z. 0 means the same name.
int compareFilenames(std::string_view a, std::string_view b);

// Strict ordering of the store: compareFilenames(a, b) < 0.
struct FilenameStringCompare {
    bool operator()(std::string_view a, std::string_view b) const { return compareFilenames(a, b) < 0; }
};

// A hash of file names that agrees with FilenameStringCompare: names that
// are one name under it hash alike (ASCII letters are hashed in lower case).
// Raw: the table that takes it mixes it.
struct FilenameStringHash {
    std::uint64_t operator()(std::string_view text) const;
};

// One interned string: its length, then its bytes and a NUL, in one of the
// store's blocks. Only the store makes one; its address is its identity.
class U_StoredString {
public:
    std::size_t size() const { return m_size; }
    // The bytes, followed by a NUL.
    const char* data() const { return reinterpret_cast<const char*>(this + 1); }
    std::string_view view() const { return std::string_view(data(), m_size); }

private:
    template <class, class> friend class U_SingletonStringStore;
    explicit U_StoredString(std::uint32_t size) : m_size(size) {}
    std::uint32_t m_size;
};

// Interned strings under one ordering: two strings are one entry when
// neither orders before the other; `Hash` must hash such strings alike.
// Entries are never erased or changed, so the address of a stored string
// stays valid until the process ends. The strings sit back to back in
// blocks, found through a table of their addresses: no tree node and no
// allocation of its own per entry.
template <class Compare, class Hash>
class U_SingletonStringStore {
public:
    virtual ~U_SingletonStringStore() = default;

    // The one store of the process, created on the first call.
    static U_SingletonStringStore& instance()
    {
        static U_SingletonStringStore store;
        return store;
    }

    // The stored string equal to `text` under the equality; a copy of `text`
    // is inserted first when there is none. Raises std::bad_alloc, and
    // std::length_error for a text of 4 GiB or more.
    const U_StoredString* intern(std::string_view text)
    {
        const auto isText = [this, text](std::uint32_t held) {
            const std::string_view stored = entryAt(held)->view();
            return !Compare()(stored, text) && !Compare()(text, stored);
        };
        std::uint32_t& slot = m_slots.findOrPlace(Hash()(text), isText,
                                                  [this](std::uint32_t held) { return Hash()(entryAt(held)->view()); });
        if (slot != 0)
            return entryAt(slot);
        const U_StoredString* stored = add(text);
        slot = m_placeOfLast;
        m_slots.held();
        return stored;
    }

    std::size_t size() const { return m_slots.size(); }

private:
    // Most names fit many to a block; a longer one gets a block of its own.
    static constexpr std::size_t blockSize = U_BlockArena::blockSize;

    U_SingletonStringStore() = default;

    // A slot holds an entry's place: its block's number and its offset in
    // the block in units of the alignment, plus one (0 is an empty slot).
    // Half the size of an address; a long name's block holds it alone, at 0.
    static constexpr unsigned offsetBits = 14;
    static_assert((blockSize / alignof(U_StoredString)) >> offsetBits == 1, "an offset in a block fits its bits");
    static constexpr std::size_t maxBlocks = std::size_t(1) << (32 - offsetBits);

    const U_StoredString* entryAt(std::uint32_t slot) const
    {
        const std::uint32_t place = slot - 1;
        return reinterpret_cast<const U_StoredString*>(m_blocks.block(place >> offsetBits) +
                                                       (place & ((1u << offsetBits) - 1)) * alignof(U_StoredString));
    }

    // Copies `text` into the current block, or a new one when it does not
    // fit; its place is left in m_placeOfLast.
    const U_StoredString* add(std::string_view text)
    {
        if (text.size() >= 0xffffffffu)
            throw std::length_error("file name too long for the file-name store");
        constexpr std::size_t align = alignof(U_StoredString);
        const std::size_t need = sizeof(U_StoredString) + text.size() + 1;
        if (!m_blocks.fits<align>(need) && m_blocks.blockCount() + 1 >= maxBlocks)
            throw std::length_error("too many file names for the file-name store");
        char* const at = m_blocks.allocate<align>(need);
        const std::size_t last = m_blocks.blockCount() - 1;
        const std::size_t offset = static_cast<std::size_t>(at - m_blocks.block(last)) / align;
        m_placeOfLast = static_cast<std::uint32_t>((last << offsetBits) + offset + 1);
        U_StoredString* stored = ::new (static_cast<void*>(at)) U_StoredString(static_cast<std::uint32_t>(text.size()));
        char* bytes = at + sizeof(U_StoredString);
        if (!text.empty())
            std::memcpy(bytes, text.data(), text.size());
        bytes[text.size()] = '\0';
        return stored;
    }

    U_BlockArena m_blocks;
    std::uint32_t m_placeOfLast = 0;
    // 0 for an empty slot, else an entry's place (entryAt).
    U_OpenTable<std::uint32_t, 64> m_slots;
};

using U_FilenameStore = U_SingletonStringStore<FilenameStringCompare, FilenameStringHash>;

// A handle to an interned file name; the empty handle holds none. Two handles
// are the same name exactly when they point at the same entry.
class U_FilenameString {
public:
    U_FilenameString() : m_text(nullptr) { U_FilenameStore::instance(); }
    U_FilenameString(const std::string& text) : m_text(U_FilenameStore::instance().intern(text)) {}
    U_FilenameString(const char* text) : m_text(U_FilenameStore::instance().intern(std::string_view(text))) {}

    bool isSet() const { return m_text != nullptr; }
    // The stored text up to its first NUL byte; requires a set handle.
    std::string str() const { return std::string(m_text->data()); }
    // The stored characters; requires a set handle.
    const char* c_str() const { return m_text->data(); }
    // The entry itself (null for the empty handle); its address is the identity.
    const U_StoredString* entry() const { return m_text; }

    friend bool operator==(const U_FilenameString& a, const U_FilenameString& b) { return a.m_text == b.m_text; }
    friend bool operator!=(const U_FilenameString& a, const U_FilenameString& b) { return a.m_text != b.m_text; }
    // Orders by entry identity (stable within a run, not alphabetical).
    friend bool operator<(const U_FilenameString& a, const U_FilenameString& b)
    {
        return std::less<const U_StoredString*>()(a.m_text, b.m_text);
    }

private:
    const U_StoredString* m_text;
};

// Writes the stored text (nothing for the empty handle).
std::ostream& operator<<(std::ostream& out, const U_FilenameString& name);

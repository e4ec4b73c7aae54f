#pragma once
// The process-wide store of interned file names and the handle to an entry.
// Names that are equal but for the case of ASCII letters share one entry,
// whose text is the one interned first.

#include <cstddef>
#include <deque>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

// Three-way file-name order: shorter names first; names of equal length
// byte by byte (unsigned) with A-Z read as a-z. 0 means the same name.
int compareFilenames(const std::string& a, const std::string& b);

// Strict ordering of the store: compareFilenames(a, b) < 0.
struct FilenameStringCompare {
    bool operator()(const std::string& a, const std::string& b) const
    {
        return compareFilenames(a, b) < 0;
    }
};

// A hash of file names that agrees with FilenameStringCompare: names that
// are one name under it hash alike (ASCII letters are hashed in lower case).
struct FilenameStringHash {
    std::size_t operator()(const std::string& text) const;
};

// Interned strings under one ordering: two strings are one entry when
// neither orders before the other; `Hash` must hash such strings alike.
// Entries are never erased or changed, so the address of a stored string
// stays valid until the process ends. The strings sit back to back in
// blocks, found through a table of their addresses: no tree node per entry.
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
    // is inserted first when there is none.
    const std::string* intern(const std::string& text)
    {
        if (4 * (m_strings.size() + 1) > 3 * m_slots.size())
            grow();
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = Hash()(text) & mask;; i = (i + 1) & mask) {
            const std::string*& slot = m_slots[i];
            if (slot == nullptr) {
                m_strings.push_back(text);
                slot = &m_strings.back();
                return slot;
            }
            if (!Compare()(*slot, text) && !Compare()(text, *slot))
                return slot;
        }
    }
    const std::string* intern(const char* text) { return intern(std::string(text)); }

    std::size_t size() const { return m_strings.size(); }

private:
    U_SingletonStringStore() = default;

    // Doubles the table (at least 64 slots) and places every entry again;
    // the table stays at most three quarters full.
    void grow()
    {
        std::vector<const std::string*> slots(m_slots.empty() ? 64 : 2 * m_slots.size(), nullptr);
        const std::size_t mask = slots.size() - 1;
        for (const std::string& stored : m_strings) {
            std::size_t i = Hash()(stored) & mask;
            while (slots[i] != nullptr) i = (i + 1) & mask;
            slots[i] = &stored;
        }
        m_slots.swap(slots);
    }

    std::deque<std::string> m_strings;
    std::vector<const std::string*> m_slots;
};

using U_FilenameStore = U_SingletonStringStore<FilenameStringCompare, FilenameStringHash>;

// A handle to an interned file name; the empty handle holds none. Two handles
// are the same name exactly when they point at the same entry.
class U_FilenameString {
public:
    U_FilenameString() : m_text(nullptr) { U_FilenameStore::instance(); }
    U_FilenameString(const std::string& text) : m_text(U_FilenameStore::instance().intern(text)) {}
    U_FilenameString(const char* text) : m_text(U_FilenameStore::instance().intern(text)) {}

    bool isSet() const { return m_text != nullptr; }
    // The stored text up to its first NUL byte; requires a set handle.
    std::string str() const { return std::string(m_text->c_str()); }
    // The stored characters; requires a set handle.
    const char* c_str() const { return m_text->c_str(); }
    // The entry itself (null for the empty handle); its address is the identity.
    const std::string* entry() const { return m_text; }

    friend bool operator==(const U_FilenameString& a, const U_FilenameString& b) { return a.m_text == b.m_text; }
    friend bool operator!=(const U_FilenameString& a, const U_FilenameString& b) { return a.m_text != b.m_text; }
    // Orders by entry identity (stable within a run, not alphabetical).
    friend bool operator<(const U_FilenameString& a, const U_FilenameString& b)
    {
        return std::less<const std::string*>()(a.m_text, b.m_text);
    }

private:
    const std::string* m_text;
};

// Writes the stored text (nothing for the empty handle).
std::ostream& operator<<(std::ostream& out, const U_FilenameString& name);

#pragma once
// The process-wide store of interned file names and the handle to an entry.
// Names that are equal but for the case of ASCII letters share one entry,
// whose text is the one interned first.

#include <cstddef>
#include <functional>
#include <ostream>
#include <unordered_set>
#include <string>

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

// The store's equality, compareFilenames(a, b) == 0, and a hash that agrees
// with it (A-Z hashed as a-z).
struct FilenameStringEqual {
    bool operator()(const std::string& a, const std::string& b) const { return compareFilenames(a, b) == 0; }
};
struct FilenameStringHash {
    std::size_t operator()(const std::string& text) const;
};

// Interned strings under one equality. Entries are never erased or changed,
// so the address of a stored string stays valid until the process ends.
// Hashed: a run interns a name for every file it meets, and a search
// through an ordered tree of tens of thousands of long names sharing their
// directories cost more than the reading around it.
template <class Hash, class Equal>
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
    const std::string* intern(const std::string& text) { return &*m_strings.insert(text).first; }
    const std::string* intern(const char* text) { return intern(std::string(text)); }

    std::size_t size() const { return m_strings.size(); }

private:
    U_SingletonStringStore() = default;
    std::unordered_set<std::string, Hash, Equal> m_strings;
};

using U_FilenameStore = U_SingletonStringStore<FilenameStringHash, FilenameStringEqual>;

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

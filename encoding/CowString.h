#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>

// A reference-counted, copy-on-write, NUL-terminated string that keeps a
// hash of its text current on every change, so that two strings can be
// told apart by hash and length before their characters are compared.
// Copies share one block; a change to a shared block first gives the
// changing handle a private copy. Not thread-safe (counts are plain).
class CowString {
public:
    // An empty string (it still owns a block).
    CowString();
    // A string holding the single character c.
    explicit CowString(char c);
    // A copy of the C string text (null is taken as "").
    CowString(const char* text);
    // A copy of the first n bytes at data (which may contain NUL bytes).
    CowString(const char* data, std::size_t n);
    // An empty string whose block has room for length characters.
    static CowString withCapacity(std::uint64_t length);

    CowString(const CowString& other);
    CowString& operator=(const CowString& other);
    CowString& operator=(const char* text);
    ~CowString();

    // Lets go of this handle's block: count - 1, freed at 0. The handle then
    // holds a fresh empty block, so it stays usable.
    void release();

    const char* c_str() const;
    std::uint64_t length() const;
    std::uint64_t capacity() const;
    std::uint64_t hash() const;
    // The hash modulo buckets (a bucket index); buckets must not be 0.
    std::uint64_t hashModulo(std::uint64_t buckets) const;
    // The character at index; index must be below length().
    char operator[](std::uint64_t index) const;
    // Whether this handle and other share one block.
    bool sharesBlockWith(const CowString& other) const;

    // Appends one character, a C string, n raw bytes or another string.
    CowString& append(char c);
    CowString& append(const char* text);
    CowString& append(const char* data, std::size_t n);
    CowString& append(const CowString& other);
    CowString& operator+=(char c) { return append(c); }
    CowString& operator+=(const char* text) { return append(text); }
    CowString& operator+=(const CowString& other) { return append(other); }

    // Replaces the text by a copy of the C string text.
    void assign(const char* text);

    // Hash, length and characters equal.
    bool equals(const CowString& other) const;
    // The characters equal those of the C string text, up to its NUL.
    bool equals(const char* text) const;
    // 0 when equal (or one block), else -1 / 1 by the first differing byte
    // taken as unsigned; a proper prefix sorts first.
    int compare(const CowString& other) const;

private:
    struct Block;
    explicit CowString(Block* block);
    void detach();
    void reserveFor(std::uint64_t extra);
    Block* m_block;
};

inline bool operator==(const CowString& a, const CowString& b) { return a.equals(b); }
inline bool operator!=(const CowString& a, const CowString& b) { return !a.equals(b); }
inline bool operator==(const CowString& a, const char* b) { return a.equals(b); }
inline bool operator!=(const CowString& a, const char* b) { return !a.equals(b); }

// Writes the characters of text to out.
void writeCowString(std::ostream& out, CowString text);

// Reads one blank-delimited word of any length from in into text (which
// becomes empty first); the word is read in pieces of at most 4094 bytes.
std::istream& operator>>(std::istream& in, CowString& text);

// The C library's isspace as a bool, for a byte of any sign.
bool isBlank(int c);

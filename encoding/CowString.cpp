/*
 * Implements the copy-on-write string. Each handle points at one heap Block holding the malloc'd
 * text, the number of handles sharing it, its length, capacity and running hash. Copies only raise
 * the count. Appends call detach so that a shared block is never changed, then call reserveFor to
 * grow the owned text in place. Block and text are freed together by the last handle.
 */
#include "encoding/CowString.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <istream>
#include <new>
#include <ostream>

struct CowString::Block {
    char* text;
    std::uint32_t count;
    std::uint64_t length;
    // Bytes allocated for text; every change keeps length + 1 within it, so the terminating NUL
    // always fits.
    std::uint64_t capacity;
    // Kept equal to hashOf(text, length): constructors compute it, appends extend it byte by byte,
    // detach copies it and assign recomputes it.
    std::uint64_t hash;
};

namespace {

// The smallest multiple of 16 greater than length + 1.
std::uint64_t capacityFor(std::uint64_t length)
{
    // Example: length 14 gives (15 / 16 + 1) * 16 = 16 and length 15 gives 32, so there is always
    // room for the text, its NUL and at least one byte more.
    return ((length + 1) / 16 + 1) * 16;
}

// Each step shifts earlier bytes four bits up, so a byte stops counting after sixteen later ones.
// The hash depends only on the last sixteen bytes, which is why equals still compares the
// characters.
std::uint64_t hashStep(std::uint64_t hash, char c)
{
    // Bytes 0x80-0xFF count as negative values, setting the high bits.
    return (hash << 4) ^ static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<signed char>(c)));
}

std::uint64_t hashOf(const char* text, std::uint64_t length)
{
    std::uint64_t hash = 0;
    for (std::uint64_t i = 0; i < length; ++i)
        hash = hashStep(hash, text[i]);
    return hash;
}

char* allocateText(std::uint64_t capacity)
{
    char* text = static_cast<char*>(std::malloc(capacity));
    // A failed allocation is raised as std::bad_alloc, like new, so callers never get a null text.
    if (!text)
        throw std::bad_alloc();
    return text;
}

}  // namespace

CowString::CowString(Block* block) : m_block(block) {}

CowString::CowString() : CowString(static_cast<const char*>(nullptr), 0) {}

CowString::CowString(char c) : CowString(&c, 1) {}

CowString::CowString(const char* text) : CowString(text, text ? std::strlen(text) : 0) {}

CowString::CowString(const char* data, std::size_t n) : m_block(nullptr)
{
    const std::uint64_t capacity = capacityFor(n);
    char* text = allocateText(capacity);
    if (n)
        std::memcpy(text, data, n);
    text[n] = '\0';
    m_block = new Block{text, 1, n, capacity, hashOf(text, n)};
}

CowString CowString::withCapacity(std::uint64_t length)
{
    const std::uint64_t capacity = capacityFor(length);
    char* text = allocateText(capacity);
    text[0] = '\0';
    // Hash 0 is the hash of the empty text, so later appends can extend it directly.
    return CowString(new Block{text, 1, 0, capacity, 0});
}

CowString::CowString(const CowString& other) : m_block(other.m_block)
{
    ++m_block->count;
}

CowString& CowString::operator=(const CowString& other)
{
    ++other.m_block->count;  // first, so that self-assignment is safe
    Block* old = m_block;
    m_block = other.m_block;
    // Only the block's last handle frees it; the text was malloc'd and goes back with free, while
    // the Block itself goes with delete.
    if (--old->count == 0) {
        std::free(old->text);
        delete old;
    }
    return *this;
}

CowString& CowString::operator=(const char* text)
{
    assign(text);
    return *this;
}

CowString::~CowString()
{
    if (--m_block->count == 0) {
        std::free(m_block->text);
        delete m_block;
    }
}

void CowString::release()
{
    // Assigning a fresh empty string drops one count on the old block and leaves this handle a
    // block of its own.
    CowString empty;
    *this = empty;
}

const char* CowString::c_str() const { return m_block->text; }
std::uint64_t CowString::length() const { return m_block->length; }
std::uint64_t CowString::capacity() const { return m_block->capacity; }
std::uint64_t CowString::hash() const { return m_block->hash; }
std::uint64_t CowString::hashModulo(std::uint64_t buckets) const { return m_block->hash % buckets; }
char CowString::operator[](std::uint64_t index) const { return m_block->text[index]; }

bool CowString::sharesBlockWith(const CowString& other) const
{
    return m_block == other.m_block;
}

void CowString::detach()
{
    // A count of 1 means this handle alone owns the block, which may then be changed in place.
    if (m_block->count <= 1)
        return;
    const std::uint64_t length = m_block->length;
    const std::uint64_t capacity = capacityFor(length);
    char* text = allocateText(capacity);
    // Copies length + 1 bytes so the NUL comes along; the hash is carried over because the text is
    // the same.
    std::memcpy(text, m_block->text, length + 1);
    Block* copy = new Block{text, 1, length, capacity, m_block->hash};
    --m_block->count;
    m_block = copy;
}

void CowString::reserveFor(std::uint64_t extra)
{
    Block* b = m_block;
    // Strictly less, so the NUL after the extra bytes still fits.
    if (b->length + extra < b->capacity)
        return;
    // The capacity plus the extra, rounded down to a multiple of 16, plus 16;
    // at least doubled, so that appending byte by byte stays linear.
    std::uint64_t capacity = ((b->capacity + extra) & ~std::uint64_t(15)) + 16;
    // Example: capacity 16 with one extra gives (17 & ~15) + 16 = 32, already double. Capacity 64
    // with one extra gives 80, which is raised to 128.
    if (capacity < 2 * b->capacity)
        capacity = 2 * b->capacity;
    char* text = allocateText(capacity);
    std::memcpy(text, b->text, b->length + 1);
    // The block grows in place, so this must only run on a block this handle owns; that is why the
    // appends call detach first.
    std::free(b->text);
    b->text = text;
    b->capacity = capacity;
}

CowString& CowString::append(char c)
{
    detach();
    reserveFor(1);
    Block* b = m_block;
    b->text[b->length] = c;
    b->text[b->length + 1] = '\0';
    ++b->length;
    b->hash = hashStep(b->hash, c);
    return *this;
}

CowString& CowString::append(const char* text)
{
    return append(text, text ? std::strlen(text) : 0);
}

CowString& CowString::append(const char* data, std::size_t n)
{
    if (n == 0)
        return *this;
    detach();
    // data may point into this very block: keep its offset over a move.
    const char* oldText = m_block->text;
    // Checked after detach. Bytes in a block that was shared before detach stay valid there. Bytes
    // inside this handle's own text would be freed by reserveFor, so only their offset is kept.
    const bool inside = data >= oldText && data < oldText + m_block->capacity;
    const std::size_t offset = inside ? static_cast<std::size_t>(data - oldText) : 0;
    reserveFor(n);
    Block* b = m_block;
    if (inside)
        data = b->text + offset;
    std::memmove(b->text + b->length, data, n);
    // The hash is extended over the bytes as copied into the block, so it matches the stored text.
    std::uint64_t hash = b->hash;
    for (std::size_t i = 0; i < n; ++i)
        hash = hashStep(hash, b->text[b->length + i]);
    b->hash = hash;
    b->length += n;
    b->text[b->length] = '\0';
    return *this;
}

CowString& CowString::append(const CowString& other)
{
    // Hold the other block while appending, in case it is this one.
    CowString keep(other);
    // The copy raises the count, so when other is this string, append's detach makes a private
    // copy and keep's block stays intact as the source.
    return append(keep.m_block->text, keep.m_block->length);
}

void CowString::assign(const char* text)
{
    if (!text)
        text = "";
    const std::size_t n = std::strlen(text);
    // The block is reused only when this handle owns it and text does not point into it; it is
    // reallocated only when n + 1 bytes would not fit.
    if (m_block->count == 1 && !(text >= m_block->text && text < m_block->text + m_block->capacity)) {
        Block* b = m_block;
        if (n >= b->capacity) {
            const std::uint64_t capacity = capacityFor(n);
            char* fresh = allocateText(capacity);
            std::free(b->text);
            b->text = fresh;
            b->capacity = capacity;
        }
        std::memcpy(b->text, text, n + 1);
        b->length = n;
        b->hash = hashOf(b->text, n);
        return;
    }
    // The new copy is made before the old block is let go, so a text pointing into that block is
    // still readable.
    CowString fresh(text, n);
    *this = fresh;
}

bool CowString::equals(const CowString& other) const
{
    if (m_block == other.m_block)
        return true;
    // Hash and length are compared before the bytes, so a mismatch there skips memcmp; equal
    // hashes still need the byte comparison.
    return m_block->hash == other.m_block->hash && m_block->length == other.m_block->length &&
           std::memcmp(m_block->text, other.m_block->text, m_block->length) == 0;
}

bool CowString::equals(const char* text) const
{
    // strcmp stops at the first NUL, so bytes after an embedded NUL in this string are not
    // compared.
    return std::strcmp(m_block->text, text ? text : "") == 0;
}

int CowString::compare(const CowString& other) const
{
    if (m_block == other.m_block)
        return 0;
    const std::uint64_t a = m_block->length;
    const std::uint64_t b = other.m_block->length;
    // memcmp orders by unsigned bytes. Example: "ab" against "abc" compares two equal bytes, then
    // the shorter length gives -1.
    const int byBytes = std::memcmp(m_block->text, other.m_block->text, a < b ? a : b);
    if (byBytes != 0)
        return byBytes < 0 ? -1 : 1;
    if (a == b)
        return 0;
    return a < b ? -1 : 1;
}

void writeCowString(std::ostream& out, CowString text)
{
    // Writes length bytes, so embedded NULs are written too, unlike output through c_str alone.
    out.write(text.c_str(), static_cast<std::streamsize>(text.length()));
}

std::istream& operator>>(std::istream& in, CowString& text)
{
    text = CowString();
    char piece[4095];
    for (;;) {
        // setw is set on each pass because extraction resets it; it caps each piece at 4094 bytes
        // plus its NUL.
        if (!(in >> std::setw(sizeof piece) >> piece))
            break;
        text.append(piece);
        const int next = in.peek();
        // A piece followed by a blank or the end is the whole word. Otherwise the word was longer
        // than the piece, and the next pass continues it.
        if (next == std::char_traits<char>::eof() || isBlank(next))
            break;
    }
    return in;
}

bool isBlank(int c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

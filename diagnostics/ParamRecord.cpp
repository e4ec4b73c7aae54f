/*
 * Packs text and text-list parameter values into compact ReadArena records and turns them back
 * into parameter objects on demand. Writers size a record with varintSize, allocate it with 2-byte
 * alignment, fill it with putVarint and tag its address with bit 0. paramOfRecord strips the tag,
 * reads the head with getVarint and builds a text or list parameter. releaseParamRecord frees the
 * block.
 */
#include "diagnostics/ParamRecord.h"

#include "diagnostics/ReadArena.h"

#include <cstring>
#include <new>
#include <utility>

namespace {

// Counts 7-bit groups: 127 needs 1 byte and 300 needs 2.
std::size_t varintSize(std::uint64_t value)
{
    std::size_t bytes = 1;
    while (value >= 0x80) {
        value >>= 7;
        ++bytes;
    }
    return bytes;
}

// Writes the low 7 bits first, with bit 7 set on every byte but the last: 300 becomes 0xAC, 0x02.
unsigned char* putVarint(unsigned char* out, std::uint64_t value)
{
    while (value >= 0x80) {
        *out++ = static_cast<unsigned char>(value | 0x80);
        value >>= 7;
    }
    *out++ = static_cast<unsigned char>(value);
    return out;
}

// Reads a varint that putVarint wrote (the record is our own: no checks).
const unsigned char* getVarint(const unsigned char* in, std::uint64_t& value)
{
    value = 0;
    for (int shift = 0;; shift += 7) {
        const unsigned char byte = *in++;
        value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
        if (!(byte & 0x80)) return in;
    }
}

unsigned char* newRecord(std::size_t size)
{
    // Alignment 2 keeps bit 0 of the address clear for the tag that nameOf sets.
    return static_cast<unsigned char*>(ReadArena::allocate(size, ReadArena::laneDiagnostics, 2));
}

std::uintptr_t nameOf(const unsigned char* record)
{
    return reinterpret_cast<std::uintptr_t>(record) | 1;
}

const unsigned char* recordOf(std::uintptr_t word)
{
    return reinterpret_cast<const unsigned char*>(word & ~std::uintptr_t(1));
}

} // namespace

std::uintptr_t makeTextRecord(const char* data, std::size_t size)
{
    const std::uint64_t head = static_cast<std::uint64_t>(size) << 1;
    // Shifting back detects a size whose top bit the shift lost. The text "abc" gives head 6 and
    // the 4-byte record 06 'a' 'b' 'c', with no NUL.
    if ((head >> 1) != size) throw std::bad_alloc();
    unsigned char* record = newRecord(varintSize(head) + size);
    unsigned char* out = putVarint(record, head);
    if (size > 0) std::memcpy(out, data, size);
    return nameOf(record);
}

std::uintptr_t makeListRecord(const std::vector<std::string>& items)
{
    // The items "ab" and "" give head 5 and the record 05 02 'a' 'b' 00.
    const std::uint64_t head = (static_cast<std::uint64_t>(items.size()) << 1) | 1;
    std::size_t size = varintSize(head);
    for (const std::string& item : items) size += varintSize(item.size()) + item.size();
    unsigned char* record = newRecord(size);
    unsigned char* out = putVarint(record, head);
    for (const std::string& item : items) {
        out = putVarint(out, item.size());
        if (!item.empty()) std::memcpy(out, item.data(), item.size());
        out += item.size();
    }
    return nameOf(record);
}

U_RefPtr<M_ParamType> paramOfRecord(std::uintptr_t word)
{
    std::uint64_t head = 0;
    const unsigned char* in = getVarint(recordOf(word), head);
    // An even head is a text whose size is head / 2; an odd head is a list of head / 2 items.
    if (!(head & 1))
        return U_RefPtr<M_ParamType>(
            M_ParamStringType::create(reinterpret_cast<const char*>(in), static_cast<std::size_t>(head >> 1)));
    std::vector<std::string> items;
    items.reserve(static_cast<std::size_t>(head >> 1));
    for (std::uint64_t i = 0; i < (head >> 1); ++i) {
        std::uint64_t size = 0;
        in = getVarint(in, size);
        items.emplace_back(reinterpret_cast<const char*>(in), static_cast<std::size_t>(size));
        in += size;
    }
    return U_RefPtr<M_ParamType>(new M_ParamListType(std::move(items)));
}

void releaseParamRecord(std::uintptr_t word) noexcept
{
    ReadArena::release(const_cast<unsigned char*>(recordOf(word)));
}

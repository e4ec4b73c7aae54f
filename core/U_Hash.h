#pragma once
// The hashing of the run's tables. A key's hash is computed raw (FNV-1a for
// texts, the address itself for interned entries) and mixed exactly once,
// where a table places it (slotHome): the mixer spreads every bit of the
// hash over the high bits that pick the slot.

#include <cstdint>
#include <string_view>

// 2^64 divided by the golden ratio, odd: multiplying by it carries every bit
// of a key into the high bits of the product.
constexpr std::uint64_t goldenRatio64 = 0x9e3779b97f4a7c15ull;

// `hash` mixed so that its high bits depend on all of its bits, and keys in
// a row (addresses of objects of one size, counters) do not land in a row:
// a multiplication alone would place keys k apart at steps of one distance,
// which linear probing turns into long runs. Never fails.
constexpr std::uint64_t mixHash(std::uint64_t hash)
{
    hash *= goldenRatio64;
    hash ^= hash >> 32;
    return hash * goldenRatio64;
}

// One hash of two: `value` folded into `seed`, order mattering. Never fails.
constexpr std::uint64_t combineHashes(std::uint64_t seed, std::uint64_t value)
{
    return seed ^ (value + goldenRatio64 + (seed << 6) + (seed >> 2));
}

// The 64-bit FNV-1a hash, taken byte by byte. Never fails.
class U_Fnv1a {
public:
    constexpr void add(unsigned char byte) { m_hash = (m_hash ^ byte) * 1099511628211ull; }
    constexpr std::uint64_t value() const { return m_hash; }

private:
    std::uint64_t m_hash = 14695981039346656037ull;
};

// The 64-bit FNV-1a hash of `bytes`. Never fails.
constexpr std::uint64_t fnv1a(std::string_view bytes)
{
    U_Fnv1a hash;
    for (const char c : bytes) hash.add(static_cast<unsigned char>(c));
    return hash.value();
}

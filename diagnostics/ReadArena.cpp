#include "diagnostics/ReadArena.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <new>
#include <vector>

// The head of a chunk; the objects follow it.
struct ReadArena::Chunk {
    char* next;              // where the next object goes
    char* end;               // one past the chunk's last byte
    std::size_t live;        // objects handed out and not yet given back
    bool filling;            // a scope still hands out objects from it
};

namespace {

using Chunk = ReadArena::Chunk;

constexpr std::size_t kChunkBytes = std::size_t(1) << 20;
// Larger objects (long texts) come from the heap: a chunk should hold many.
constexpr std::size_t kLargestInChunk = kChunkBytes / 16;
constexpr std::size_t kAlignment = 8;
constexpr std::size_t kHeadBytes = (sizeof(Chunk) + kAlignment - 1) & ~(kAlignment - 1);

ReadArena::Scope* innermost = nullptr;
// The chunks found last, one per lane as it happens: blocks are mostly given
// back in the order they were handed out, so these usually hold the next.
Chunk* lastFound[2] = {};
unsigned lastReplaced = 0;

// Every chunk that exists, ordered by address, so that a block can be told
// to lie in a chunk (and in which) or to come from the heap.
std::vector<Chunk*>& chunks()
{
    static std::vector<Chunk*>* list = new std::vector<Chunk*>();  // outlives every static object
    return *list;
}

// The chunk whose bytes hold `block`, or null.
Chunk* chunkOf(const void* block)
{
    const char* at = static_cast<const char*>(block);
    std::less<const char*> before;
    const auto holds = [&](const Chunk* chunk) {
        return chunk && !before(at, reinterpret_cast<const char*>(chunk)) && before(at, chunk->end);
    };
    if (holds(lastFound[0])) return lastFound[0];
    if (holds(lastFound[1])) return lastFound[1];
    std::vector<Chunk*>& list = chunks();
    auto above = std::upper_bound(list.begin(), list.end(), at, [&before](const char* address, const Chunk* chunk) {
        return before(address, reinterpret_cast<const char*>(chunk));
    });
    if (above == list.begin()) return nullptr;
    Chunk* chunk = *(above - 1);
    if (!holds(chunk)) return nullptr;
    lastReplaced ^= 1;
    lastFound[lastReplaced] = chunk;
    return chunk;
}

Chunk* newChunk()
{
    std::vector<Chunk*>& list = chunks();
    list.reserve(list.size() + 1);  // before the chunk exists: nothing to undo on failure
    char* bytes = static_cast<char*>(::operator new(kChunkBytes));
    Chunk* chunk = ::new (bytes) Chunk{bytes + kHeadBytes, bytes + kChunkBytes, 0, true};
    std::less<const Chunk*> before;
    list.insert(std::upper_bound(list.begin(), list.end(), chunk, before), chunk);
    return chunk;
}

void freeChunk(Chunk* chunk) noexcept
{
    std::vector<Chunk*>& list = chunks();
    auto at = std::lower_bound(list.begin(), list.end(), chunk, std::less<const Chunk*>());
    if (at != list.end() && *at == chunk) list.erase(at);
    for (Chunk*& found : lastFound)
        if (found == chunk) found = nullptr;
    chunk->~Chunk();
    ::operator delete(static_cast<void*>(chunk));
}

// The chunk no longer takes objects; freed when none is left in it.
void stopFilling(Chunk* chunk) noexcept
{
    if (!chunk) return;
    chunk->filling = false;
    if (chunk->live == 0) freeChunk(chunk);
}

} // namespace

namespace {

// allocate's way when the object does not fit in the current chunk: kept
// out of line, so that the usual way saves and restores no registers.
[[gnu::noinline]] void* allocateInFreshChunk(Chunk*& current, std::size_t size)
{
    // A fresh chunk's objects start aligned (its head is a multiple of 8).
    Chunk* fresh = newChunk();
    stopFilling(current);
    current = fresh;
    void* block = current->next;
    current->next += size;
    ++current->live;
    return block;
}

} // namespace

void* ReadArena::allocate(std::size_t size, Lane lane, std::size_t alignment)
{
    if (!innermost || size > kLargestInChunk) return ::operator new(size);
    Chunk*& current = innermost->m_current[lane];
    if (current) {
        // The usual case: the object fits after the last one.
        const std::size_t padding = (alignment - reinterpret_cast<std::uintptr_t>(current->next)) & (alignment - 1);
        if (static_cast<std::size_t>(current->end - current->next) >= padding + size) {
            void* block = current->next + padding;
            current->next += padding + size;
            ++current->live;
            return block;
        }
    }
    return allocateInFreshChunk(current, size);
}

namespace {

// release's way when the block lies in none of the chunks found last: the
// search, a block of the heap, or a chunk that goes. Out of line, as for
// allocate.
[[gnu::noinline]] void releaseElsewhere(void* block) noexcept
{
    Chunk* chunk = chunks().empty() ? nullptr : chunkOf(block);
    if (!chunk) {
        ::operator delete(block);
        return;
    }
    if (--chunk->live == 0 && !chunk->filling) freeChunk(chunk);
}

} // namespace

void ReadArena::release(void* block) noexcept
{
    if (!block) return;
    // The usual case: the block lies in a chunk found last and is not the
    // last of the chunk's objects.
    const char* at = static_cast<const char*>(block);
    std::less<const char*> before;
    for (Chunk* chunk : lastFound) {
        if (chunk && !before(at, reinterpret_cast<const char*>(chunk)) && before(at, chunk->end)
            && chunk->live > 1) {
            --chunk->live;
            return;
        }
    }
    releaseElsewhere(block);
}

std::size_t ReadArena::chunkCount()
{
    return chunks().size();
}

ReadArena::Scope::Scope() : m_outer(innermost)
{
    innermost = this;
}

ReadArena::Scope::~Scope()
{
    innermost = m_outer;
    for (Chunk*& chunk : m_current) {
        stopFilling(chunk);
        chunk = nullptr;
    }
}

#pragma once
// Memory for the many small objects read from one diagnostics file:
// diagnostics, their text parameters, locations and macro-history steps.
//
// While a ReadArena::Scope lives, the classes that use ReadArena take their
// memory from large chunks in turn, back to back and in the order they are
// made: no per-object bookkeeping, no per-object rounding, and objects read
// one after the other lie one after the other. Outside a scope they come
// from the ordinary heap. Either way every object is freed one by one, as
// its last reference goes; a chunk counts its live objects and goes back to
// the heap as soon as it is no longer filled and the last of them is gone.
// So objects may outlive the reading (a suppression record keeps its
// location), and a file's memory comes back as its objects are let go, not
// only when the last one is.
//
// Objects of the two lanes are kept in separate chunks: locations are often
// kept longer than the diagnostics that brought them, and should not hold
// the diagnostics' chunks back.
//
// One thread: nothing is guarded.

#include <cstddef>

class ReadArena {
public:
    enum Lane { laneDiagnostics = 0, laneLocations = 1, laneCount = 2 };
    // One chunk (opaque outside ReadArena.cpp).
    struct Chunk;

    // `size` bytes aligned to `alignment` (a power of two up to 8), from the
    // arena of the innermost living scope in `lane`, else from the heap.
    // Raises std::bad_alloc when no memory is left.
    static void* allocate(std::size_t size, Lane lane, std::size_t alignment = 8);
    // Gives back a block that allocate returned (null is ignored).
    static void release(void* block) noexcept;

    // While it lives, allocate() draws on an arena of its own. On the way out
    // its chunks stop being filled; those with no live object left are freed
    // at once, the others when their last object goes.
    class Scope {
    public:
        Scope();
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        friend class ReadArena;
        Chunk* m_current[laneCount] = {};
        Scope* m_outer;
    };

    // The number of chunks that exist at the moment (for tests).
    static std::size_t chunkCount();
};

#pragma once
// The process-wide pool of identifier texts. Every distinct text is stored
// once; interning a text gives the pointer to its stored copy, so equal texts
// give equal pointers. Stored texts never move and are never removed.

#include "diagnostics/U_Identifier.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

class StringPool {
public:
    // The one pool of the process, created at the first call; it already
    // holds the empty text.
    static StringPool& instance();

    // The pool's copy of `text` (compared byte for byte up to its NUL): the
    // existing copy when the text was interned before, else a new one.
    // Characters pending from append() come first. On an allocation failure
    // the error propagates and the pending key is discarded.
    U_Identifier intern(const char* text);

    // Add characters to the key being built. On an allocation failure the
    // error propagates and the pending key is discarded.
    void append(char c);
    void append(const char* text);

    // Ends the key being built and interns it as intern() does; the pending
    // key is empty afterwards, also when an allocation failure propagates.
    U_Identifier internPending();

    // Number of distinct texts stored (the empty text included).
    std::size_t size() const { return m_keys.size(); }

    StringPool(const StringPool&) = delete;
    StringPool& operator=(const StringPool&) = delete;

private:
    StringPool();
    // Copies the key, with its terminating NUL, into the chunk storage.
    const char* store(std::string_view keyWithNul);

    // Stored keys, each viewed with its terminating NUL included (so "ab"
    // and "ab\0" built through append('\0') stay different keys).
    std::unordered_set<std::string_view> m_keys;
    // Character storage: committed bytes never move.
    std::vector<std::unique_ptr<char[]>> m_chunks;
    char* m_write = nullptr;
    char* m_end = nullptr;
    std::size_t m_nextChunkSize;
    // The key being built (without its NUL).
    std::string m_pending;
};

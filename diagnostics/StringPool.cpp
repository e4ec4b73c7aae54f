#include "diagnostics/StringPool.h"

#include <algorithm>
#include <cstring>

namespace {
// Chunks start small and double up to this size; a key larger than the
// chunk size gets a chunk of its own size, so growth stays linear overall.
constexpr std::size_t firstChunkSize = 256;
constexpr std::size_t largestChunkSize = 64 * 1024;

// Discards the pending key unless dismissed: a failed step leaves no
// half-built bytes in front of the next key.
class PendingGuard {
public:
    explicit PendingGuard(std::string& pending) : m_pending(pending) {}
    ~PendingGuard()
    {
        if (m_active) m_pending.clear();
    }
    void dismiss() { m_active = false; }

private:
    std::string& m_pending;
    bool m_active = true;
};
} // namespace

StringPool& StringPool::instance()
{
    static StringPool pool;
    return pool;
}

StringPool::StringPool() : m_nextChunkSize(firstChunkSize)
{
    m_keys.insert(std::string_view(store(std::string_view("", 1)), 1));
}

const char* StringPool::store(std::string_view keyWithNul)
{
    const std::size_t n = keyWithNul.size();
    if (static_cast<std::size_t>(m_end - m_write) < n) {
        const std::size_t size = std::max(n, m_nextChunkSize);
        std::unique_ptr<char[]> chunk(new char[size]);
        m_chunks.reserve(m_chunks.size() + 1);
        m_write = chunk.get();
        m_end = m_write + size;
        m_chunks.push_back(std::move(chunk));
        m_nextChunkSize = std::min(largestChunkSize, m_nextChunkSize * 2);
    }
    char* copy = m_write;
    std::memcpy(copy, keyWithNul.data(), n);
    m_write += n;
    return copy;
}

void StringPool::append(char c)
{
    PendingGuard guard(m_pending);
    m_pending.push_back(c);
    guard.dismiss();
}

void StringPool::append(const char* text)
{
    PendingGuard guard(m_pending);
    m_pending.append(text);
    guard.dismiss();
}

U_Identifier StringPool::internPending()
{
    PendingGuard guard(m_pending); // the pending key ends here, whatever happens
    m_pending.push_back('\0');
    const std::string_view key(m_pending);
    auto found = m_keys.find(key);
    if (found != m_keys.end()) return found->data();

    // Should the insert fail after store(), the copied bytes are only wasted
    // room: no key refers to them and the pool stays consistent.
    const char* copy = store(key);
    m_keys.insert(std::string_view(copy, key.size()));
    return copy;
}

U_Identifier StringPool::intern(const char* text)
{
    append(text);
    return internPending();
}

#include "driver/suppress/SupTag.h"

#include "core/U_Hash.h"
#include "core/U_SingletonStringStore.h"

#include <functional>
#include <mutex>

namespace {

// Tags are texts compared byte by byte (unlike file names), hashed raw.
struct TagHash {
    std::uint64_t operator()(std::string_view text) const { return fnv1a(text); }
};
using TagStore = U_SingletonStringStore<std::less<std::string_view>, TagHash>;

const U_StoredString* sharedCopy(std::string_view text)
{
    // Tags come in long runs of one text: the copy found last on this
    // thread spares the lock and the lookup.
    thread_local const U_StoredString* last = nullptr;
    if (last && last->view() == text) return last;
    static std::mutex guard;  // the store itself is for one thread at a time
    std::lock_guard<std::mutex> lock(guard);
    last = TagStore::instance().intern(text);
    return last;
}

} // namespace

SupTag::SupTag() : m_text(sharedCopy(std::string_view()))
{
}

SupTag::SupTag(const std::string& text) : m_text(sharedCopy(text))
{
}

std::string_view SupTag::text() const
{
    return m_text->view();
}

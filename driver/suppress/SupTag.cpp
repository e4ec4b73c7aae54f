#include "driver/suppress/SupTag.h"

#include <mutex>
#include <unordered_set>

namespace {

// The shared copies; a set's elements keep their addresses. Tags are few
// (the baseline's own and those of the records read), kept for the process.
struct TagPool {
    std::mutex guard;
    std::unordered_set<std::string> texts;
};

TagPool& pool()
{
    static TagPool* shared = new TagPool();  // outlives every static object
    return *shared;
}

const std::string* sharedCopy(const std::string& text)
{
    // Tags come in long runs of one text: the copy found last on this
    // thread spares the lock and the lookup.
    thread_local const std::string* last = nullptr;
    if (last && *last == text) return last;
    TagPool& tags = pool();
    std::lock_guard<std::mutex> lock(tags.guard);
    last = &*tags.texts.insert(text).first;
    return last;
}

} // namespace

SupTag::SupTag() : SupTag(std::string())
{
}

SupTag::SupTag(const std::string& text) : m_text(sharedCopy(text))
{
}

#pragma once
// The tag of a suppressed location, shared: every location of one tag text
// points to the one copy of that text kept for the process. The collector
// holds a location per diagnostic (millions for a large file) and nearly all
// carry the same tag; a text of its own in each took a third of its memory.

#include <string>

class SupTag {
public:
    // The empty tag.
    SupTag();
    // The shared copy of `text` (made on first use; raises std::bad_alloc
    // when it cannot be). Safe from any thread.
    SupTag(const std::string& text);  // NOLINT: a tag stands for its text

    const std::string& text() const { return *m_text; }

private:
    const std::string* m_text;
};

// Byte by byte, as the texts compare.
inline bool operator<(const SupTag& a, const SupTag& b)
{
    return &a.text() != &b.text() && a.text() < b.text();
}

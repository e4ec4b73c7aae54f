#pragma once
// The tag of a suppressed location, shared: every location of one tag text
// points to the one copy of that text interned for the process. The
// collector holds a location per diagnostic (millions for a large file) and
// nearly all carry the same tag; a text of its own in each took a third of
// its memory.

#include <string>
#include <string_view>

class U_StoredString;

class SupTag {
public:
    // The empty tag.
    SupTag();
    // The shared copy of `text` (made on first use; raises std::bad_alloc
    // when it cannot be). Safe from any thread.
    SupTag(const std::string& text);  // NOLINT: a tag stands for its text

    std::string_view text() const;

    // One text, one copy: the same text exactly when the same copy.
    friend bool operator<(const SupTag& a, const SupTag& b)
    {
        return a.m_text != b.m_text && a.text() < b.text();
    }

private:
    const U_StoredString* m_text;
};

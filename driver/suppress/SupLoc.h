#pragma once
// One suppressed location of the suppression collector: line, column, the
// enabled flag and the tag.

#include "driver/suppress/SupTag.h"

#include <cstdint>

struct SupLoc {
    std::int32_t line = -1;
    std::int32_t column = -1;
    bool enabled = true;
    SupTag tag;

    // Line and column -1, enabled, no tag.
    SupLoc() = default;
    // Enabled, no tag.
    SupLoc(std::int32_t line_, std::int32_t column_) : line(line_), column(column_) {}
    SupLoc(std::int32_t line_, std::int32_t column_, bool enabled_, SupTag tag_)
        : line(line_), column(column_), enabled(enabled_), tag(tag_)
    {
    }
};

// By line, then column (as signed numbers), then tag byte by byte; the
// enabled flag takes no part, so locations that differ only in it are one.
inline bool operator<(const SupLoc& a, const SupLoc& b)
{
    if (a.line != b.line)
        return a.line < b.line;
    if (a.column != b.column)
        return a.column < b.column;
    return a.tag < b.tag;
}

/*
 * Cuts a message-number range into its uncovered parts by sorting the covered ranges and sweeping
 * a cursor across them; rangeWithout is the single-number case.
 */
#include "diagnostics/PragmaMessageRange.h"

#include <algorithm>

std::vector<PragmaMessageRange> uncoveredParts(int first, int last,
                                               std::vector<PragmaMessageRange> covered)
{
    std::vector<PragmaMessageRange> parts;
    if (last < first)
        return parts;
    std::sort(covered.begin(), covered.end(),
              [](const PragmaMessageRange& a, const PragmaMessageRange& b) { return a.first < b.first; });
    // The cursor is the lowest number not yet passed; it can run one past
    // INT_MAX, so it is wider than int.
    long long cursor = first;
    for (const PragmaMessageRange& c : covered) {
        // Clips each covered range to [first, last]. With first 1, last 10 and covered [3,4],
        // [4,6], [9,20], the sweep emits [1,2] and [7,8] and ends with cursor 11.
        const long long lo = std::max(c.first, first);
        const long long hi = std::min(c.last, last);
        if (lo > hi)
            continue;
        if (cursor < lo)
            parts.push_back({static_cast<int>(cursor), static_cast<int>(lo - 1)});
        cursor = std::max(cursor, hi + 1);
    }
    if (cursor <= last)
        parts.push_back({static_cast<int>(cursor), last});
    return parts;
}

std::vector<PragmaMessageRange> rangeWithout(int first, int last, int message)
{
    // For 1, 10 and message 5 this gives [1,4] and [6,10]; a message outside the range leaves it
    // whole.
    return uncoveredParts(first, last, {{message, message}});
}

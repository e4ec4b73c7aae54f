#include "diagnostics/PragmaRegionTable.h"

#include "diagnostics/PragmaMessageRange.h"

#include <algorithm>
#include <utility>

namespace {

PragmaRegionList withPragma(PragmaRegionList regions, const LocationChain& chain, bool suppress)
{
    applyPragma(regions, chain, suppress);
    return regions;
}

} // namespace

PragmaRegionTable* PragmaRegionTable::instance()
{
    static PragmaRegionTable table;
    return &table;
}

PragmaRegionTable::MessageEntry* PragmaRegionTable::findMessage(int message)
{
    // The binary search relies on m_messages staying sorted by message, which insertMessageEntry
    // keeps.
    auto it = std::lower_bound(m_messages.begin(), m_messages.end(), message,
                               [](const MessageEntry& e, int m) { return e.message < m; });
    return it != m_messages.end() && it->message == message ? &*it : nullptr;
}

const PragmaRegionTable::MessageEntry* PragmaRegionTable::findMessage(int message) const
{
    return const_cast<PragmaRegionTable*>(this)->findMessage(message);
}

void PragmaRegionTable::insertMessageEntry(MessageEntry entry)
{
    // Inserting after any entries with an equal number keeps the vector sorted, and findMessage
    // returns the first of them.
    auto it = std::upper_bound(m_messages.begin(), m_messages.end(), entry.message,
                               [](int m, const MessageEntry& e) { return m < e.message; });
    m_messages.insert(it, std::move(entry));
}

bool PragmaRegionTable::insertRangeEntry(const RangeEntry& entry)
{
    if (entry.last < entry.first)
        return false;
    // A one-number range is stored as a message entry, so the per-message lookup in isHidden finds
    // it before any range.
    if (entry.first == entry.last) {
        insertMessageEntry(MessageEntry{entry.first, entry.regions});
        return false;
    }
    auto it = std::upper_bound(m_ranges.begin(), m_ranges.end(), entry.first,
                               [](int f, const RangeEntry& e) { return f < e.first; });
    m_ranges.insert(it, entry);
    return true;
}

void PragmaRegionTable::clear()
{
    m_messages.clear();
    m_ranges.clear();
    m_all.clear();
}

bool PragmaRegionTable::isHidden(int message, const U_RefPtr<U_LocationData>& location) const
{
    if (m_messages.empty() && m_ranges.empty() && m_all.empty())
        return false;
    if (!location)
        return false;
    const LocationChain chain = locationChain(location);
    if (const MessageEntry* entry = findMessage(message))
        return regionListContains(chain, entry->regions);
    for (const RangeEntry& range : m_ranges) {
        if (range.first <= message && message <= range.last)
            return regionListContains(chain, range.regions);
    }
    return regionListContains(chain, m_all);
}

void PragmaRegionTable::addMessageRegion(int message, const U_RefPtr<U_LocationData>& location,
                                         bool suppress)
{
    if (!location)
        return;
    const LocationChain chain = locationChain(location);
    if (MessageEntry* entry = findMessage(message)) {
        applyPragma(entry->regions, chain, suppress);
        return;
    }
    auto range = std::find_if(m_ranges.begin(), m_ranges.end(), [message](const RangeEntry& r) {
        return r.first <= message && message <= r.last;
    });
    if (range != m_ranges.end()) {
        const RangeEntry old = std::move(*range);
        m_ranges.erase(range);
        insertMessageEntry(MessageEntry{message, withPragma(old.regions, chain, suppress)});
        for (const PragmaMessageRange& part : rangeWithout(old.first, old.last, message))
            insertRangeEntry(RangeEntry{part.first, part.last, old.regions});
        return;
    }
    // A number that no entry covers starts from the all-messages regions, so hiding already begun
    // for all messages carries over into its new entry.
    insertMessageEntry(MessageEntry{message, withPragma(m_all, chain, suppress)});
}

void PragmaRegionTable::addRangeRegion(int first, int last, const U_RefPtr<U_LocationData>& location,
                                       bool suppress)
{
    if (last < first || !location)
        return;
    const LocationChain chain = locationChain(location);
    std::vector<PragmaMessageRange> covered;

    for (MessageEntry& entry : m_messages) {
        if (first <= entry.message && entry.message <= last) {
            applyPragma(entry.regions, chain, suppress);
            covered.push_back({entry.message, entry.message});
        }
    }

    // Ranges that stick out of [first, last] are replaced by their parts;
    // the parts go in only after the walk so that none is visited twice.
    std::vector<RangeEntry> kept;
    std::vector<RangeEntry> parts;
    for (RangeEntry& range : m_ranges) {
        if (range.last < first || range.first > last) {
            kept.push_back(std::move(range));
        } else if (first <= range.first && range.last <= last) {
            applyPragma(range.regions, chain, suppress);
            covered.push_back({range.first, range.last});
            kept.push_back(std::move(range));
        } else {
            for (const PragmaMessageRange& outside : uncoveredParts(range.first, range.last, {{first, last}}))
                parts.push_back(RangeEntry{outside.first, outside.last, range.regions});
            const int lo = std::max(range.first, first);
            const int hi = std::min(range.last, last);
            parts.push_back(RangeEntry{lo, hi, withPragma(range.regions, chain, suppress)});
            covered.push_back({lo, hi});
        }
    }
    // kept holds the surviving entries still in sorted order. The new parts then go through
    // insertRangeEntry to find their places, and a one-number part becomes a message entry there.
    m_ranges = std::move(kept);
    for (const RangeEntry& part : parts)
        insertRangeEntry(part);

    // Computed once and copied into every gap entry, so all uncovered numbers in the range start
    // from the same regions.
    const PragmaRegionList fresh = withPragma(m_all, chain, suppress);
    for (const PragmaMessageRange& gap : uncoveredParts(first, last, covered))
        insertRangeEntry(RangeEntry{gap.first, gap.last, fresh});
}

void PragmaRegionTable::addAllRegion(const U_RefPtr<U_LocationData>& location, bool suppress)
{
    if (!location)
        return;
    const LocationChain chain = locationChain(location);
    for (MessageEntry& entry : m_messages)
        applyPragma(entry.regions, chain, suppress);
    for (RangeEntry& range : m_ranges)
        applyPragma(range.regions, chain, suppress);
    applyPragma(m_all, chain, suppress);
}

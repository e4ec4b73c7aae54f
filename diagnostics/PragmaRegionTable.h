#pragma once
// The process-wide record of the regions in which suppression pragmas turn
// messages off: per message number, per range of message numbers, and for
// all messages. It answers whether a message reported at a location lies in
// such a region.

#include "core/U_Ref.h"
#include "diagnostics/PragmaRegion.h"
#include "diagnostics/U_LocationData.h"

#include <vector>

class PragmaRegionTable {
public:
    struct MessageEntry {
        int message;
        PragmaRegionList regions;
    };
    // Covers first..last inclusive; in the table first < last.
    struct RangeEntry {
        int first;
        int last;
        PragmaRegionList regions;
    };

    // The table of the process, empty at the first call, freed at exit.
    static PragmaRegionTable* instance();

    PragmaRegionTable() = default;
    ~PragmaRegionTable() { clear(); }
    PragmaRegionTable(const PragmaRegionTable&) = delete;
    PragmaRegionTable& operator=(const PragmaRegionTable&) = delete;

    // Whether `message` at `location` lies in a region that hides it: the
    // message's own entry decides when there is one, else the first range
    // entry holding the number, else the all-messages regions. An empty
    // table answers false at once; an empty location is never hidden.
    bool isHidden(int message, const U_RefPtr<U_LocationData>& location) const;

    // A pragma for one message at `location`; suppress true starts hiding,
    // false ends it. A range entry holding the number is split around it.
    // A pragma without a location delimits nothing and is ignored.
    void addMessageRegion(int message, const U_RefPtr<U_LocationData>& location, bool suppress);

    // A pragma for the messages first..last; nothing when last < first.
    // Entries inside the range take the pragma, ranges sticking out are cut
    // at its bounds, and the numbers no entry covered get new entries that
    // start from the all-messages regions.
    void addRangeRegion(int first, int last, const U_RefPtr<U_LocationData>& location, bool suppress);

    // A pragma for all messages: applied to every entry and to the
    // all-messages regions.
    void addAllRegion(const U_RefPtr<U_LocationData>& location, bool suppress);

    // Inserts an entry built elsewhere at its sorted place: nothing when
    // last < first, a per-message entry when first == last (both false),
    // else the range entry (true).
    bool insertRangeEntry(const RangeEntry& entry);

    // Empties all three lists.
    void clear();

    const std::vector<MessageEntry>& messageEntries() const { return m_messages; }
    const std::vector<RangeEntry>& rangeEntries() const { return m_ranges; }
    const PragmaRegionList& allRegions() const { return m_all; }

private:
    MessageEntry* findMessage(int message);
    const MessageEntry* findMessage(int message) const;
    void insertMessageEntry(MessageEntry entry);

    std::vector<MessageEntry> m_messages; // sorted by message
    std::vector<RangeEntry> m_ranges;     // sorted by first
    PragmaRegionList m_all;
};

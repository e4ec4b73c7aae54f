// Pragma regions: sequences of pragmas and the questions asked afterwards.

#include "diagnostics/PragmaMessageRange.h"
#include "diagnostics/PragmaRegion.h"
#include "diagnostics/PragmaRegionTable.h"
#include "diagnostics/U_LocationData.h"

#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A place written innermost first, each include after a '<':
// "h.h:3<main.c:12" is line 3 of h.h, read by the include at line 12 of
// main.c. A third field is the column: "main.c:10:7". "" is no location.
U_LocationHandle place(const std::string& text)
{
    // Splits the text at each '<', giving the levels innermost first.
    std::vector<std::string> levels;
    std::stringstream in(text);
    for (std::string level; std::getline(in, level, '<');)
        levels.push_back(level);
    U_LocationHandle location;
    // Levels are built outermost first, so each new location gets the one built just before as its
    // include location.
    for (auto it = levels.rbegin(); it != levels.rend(); ++it) {
        std::stringstream fields(*it);
        std::string name, line, column;
        std::getline(fields, name, ':');
        std::getline(fields, line, ':');
        std::getline(fields, column, ':');
        // The full path is prefixed with "/src/", while the given path is the bare name that the
        // tests compare against.
        const U_Filename file("/src/" + name, name);
        // std::stol throws if the line field is empty or not a number. A missing column becomes 0.
        location = createLocationWithInclLoc(location, file, static_cast<std::uint32_t>(std::stol(line)),
                                             column.empty() ? 0u : static_cast<std::uint32_t>(std::stol(column)));
    }
    return location;
}

// The chain lists the location first, then the locations that included it, outward.
LocationChain chainOf(const std::string& text) { return locationChain(place(text)); }

enum class Scope { Message, Range, All };

// For Scope::Message the number is in first. For Scope::All both numbers are 0 and apply does not
// read them.
struct Pragma {
    Scope scope;
    int first;
    int last; // Range only
    std::string where;
    bool suppress;
};

Pragma on(int message, const std::string& where) { return {Scope::Message, message, message, where, true}; }
Pragma off(int message, const std::string& where) { return {Scope::Message, message, message, where, false}; }
Pragma rangeOn(int first, int last, const std::string& where) { return {Scope::Range, first, last, where, true}; }
Pragma rangeOff(int first, int last, const std::string& where) { return {Scope::Range, first, last, where, false}; }
Pragma allOn(const std::string& where) { return {Scope::All, 0, 0, where, true}; }
Pragma allOff(const std::string& where) { return {Scope::All, 0, 0, where, false}; }

struct Query {
    int message;
    std::string where;
    bool hidden;
};

struct PragmaCase {
    const char* name;
    std::vector<Pragma> pragmas;
    std::vector<Query> queries;
    // The table's shape afterwards, "" when not checked: per-message
    // numbers, then '|' and the ranges, e.g. "5|1-4 6-10".
    std::string shape;
};

// gtest finds this overload by argument-dependent lookup and prints a failing case by its name
// instead of its bytes.
void PrintTo(const PragmaCase& c, std::ostream* out) { *out << c.name; }

void apply(PragmaRegionTable& table, const Pragma& p)
{
    const U_LocationHandle location = p.where.empty() ? U_LocationHandle() : place(p.where);
    switch (p.scope) {
    case Scope::Message: table.addMessageRegion(p.first, location, p.suppress); break;
    case Scope::Range: table.addRangeRegion(p.first, p.last, location, p.suppress); break;
    case Scope::All: table.addAllRegion(location, p.suppress); break;
    }
}

// Writes the message numbers separated by spaces, then '|', then each range as first~last. The
// table's own order is kept, so an unsorted table would show up as a mismatch.
std::string shapeOf(const PragmaRegionTable& table)
{
    std::string text;
    for (const auto& entry : table.messageEntries())
        text += (text.empty() ? "" : " ") + std::to_string(entry.message);
    text += "|";
    bool firstRange = true;
    for (const auto& range : table.rangeEntries()) {
        text += (firstRange ? "" : " ") + std::to_string(range.first) + "~" + std::to_string(range.last);
        firstRange = false;
    }
    return text;
}

// Both ends of int are used in cases that check splits neither step past INT_MIN or INT_MAX nor
// wrap around.
const int kMin = INT_MIN;
const int kMax = INT_MAX;
const std::string sMin = std::to_string(INT_MIN);
const std::string sMax = std::to_string(INT_MAX);

const std::vector<PragmaCase> kCases = {
    {"empty table hides nothing", {}, {{7, "main.c:1", false}, {0, "", false}}, "|"},
    {"one message between two pragmas",
     {on(7, "main.c:10"), off(7, "main.c:20")},
     {{7, "main.c:15", true}, {7, "main.c:25", false}, {7, "main.c:9", false},
      {7, "main.c:10", true}, {7, "main.c:20", true}, {8, "main.c:15", false}},
     "7|"},
    {"columns play no part",
     {on(7, "main.c:10:50"), off(7, "main.c:20:1")},
     {{7, "main.c:10:1", true}, {7, "main.c:20:99", true}},
     ""},
    {"a region never ended hides to the end",
     {on(7, "main.c:10")},
     {{7, "main.c:100000", true}, {7, "main.c:5", false}},
     ""},
    {"a second start while open and an end while closed change nothing",
     {off(7, "main.c:5"), on(7, "main.c:10"), on(7, "main.c:12"), off(7, "main.c:20"), off(7, "main.c:30")},
     {{7, "main.c:11", true}, {7, "main.c:25", false}},
     ""},
    {"several regions of one message",
     {on(7, "main.c:10"), off(7, "main.c:20"), on(7, "main.c:30"), off(7, "main.c:40")},
     {{7, "main.c:15", true}, {7, "main.c:25", false}, {7, "main.c:35", true}, {7, "main.c:45", false}},
     ""},
    {"a range after a message splits around it",
     {on(5, "main.c:10"), off(5, "main.c:20"), rangeOn(1, 10, "main.c:30")},
     {{5, "main.c:15", true}, {5, "main.c:25", false}, {5, "main.c:35", true},
      {3, "main.c:15", false}, {3, "main.c:35", true}, {10, "main.c:35", true}, {11, "main.c:35", false}},
     "5|1~4 6~10"},
    {"a message inside a range gets an entry of its own",
     {rangeOn(1, 10, "main.c:10"), off(4, "main.c:20")},
     {{4, "main.c:25", false}, {3, "main.c:25", true}, {4, "main.c:15", true}},
     "4|1~3 5~10"},
    {"a message at a range's edge leaves a one-number entry",
     {rangeOn(1, 3, "main.c:10"), off(2, "main.c:20")},
     {{1, "main.c:25", true}, {2, "main.c:25", false}, {3, "main.c:25", true}},
     "1 2 3|"},
    {"a range overlapping another is cut at its bounds",
     {rangeOn(1, 10, "main.c:10"), rangeOff(5, 15, "main.c:20")},
     {{3, "main.c:25", true}, {7, "main.c:25", false}, {7, "main.c:15", true}, {12, "main.c:15", false}},
     "|1~4 5~10 11~15"},
    {"a range around another applies to it and fills the gaps",
     {rangeOn(5, 6, "main.c:10"), on(9, "main.c:12"), rangeOff(1, 10, "main.c:20")},
     {{5, "main.c:15", true}, {5, "main.c:25", false}, {9, "main.c:15", true}, {2, "main.c:15", false},
      {10, "main.c:15", false}},
     "9 10|1~4 5~6 7~8"},
    {"an empty range does nothing, a one-number range is a message entry",
     {rangeOn(10, 1, "main.c:10"), rangeOn(4, 4, "main.c:10")},
     {{4, "main.c:15", true}, {5, "main.c:15", false}},
     "4|"},
    {"all-messages pragmas reach every entry",
     {allOn("main.c:10"), off(7, "main.c:12"), allOff("main.c:20")},
     {{7, "main.c:11", true}, {7, "main.c:15", false}, {8, "main.c:15", true}, {8, "main.c:25", false}},
     "7|"},
    {"a new message entry starts from the all-messages regions",
     {allOn("main.c:10"), allOff("main.c:20"), on(7, "main.c:30")},
     {{7, "main.c:15", true}, {7, "main.c:25", false}, {7, "main.c:35", true}, {8, "main.c:35", false}},
     ""},
    {"a header line inside a region of the main file",
     {on(7, "main.c:10"), off(7, "main.c:20")},
     {{7, "h.h:3<main.c:12", true}, {7, "h.h:3<main.c:25", false}, {7, "h.h:300<main.c:9", false}},
     ""},
    // The region starts in the first inclusion of h.h and ends in its
    // second; the outer lines decide before the header lines do.
    {"the same header included twice",
     {on(7, "h.h:30<main.c:5"), off(7, "h.h:10<main.c:20")},
     {{7, "h.h:5<main.c:20", true}, {7, "h.h:40<main.c:5", true}, {7, "main.c:12", true},
      {7, "h.h:20<main.c:5", false}, {7, "h.h:15<main.c:20", false}, {7, "h.h:1<main.c:25", false}},
     ""},
    {"a region of one main file says nothing about another",
     {on(7, "a.c:10")},
     {{7, "b.c:50", false}, {7, "h.h:50<b.c:50", false}, {7, "a.c:50", true}},
     ""},
    {"pragmas without a location are ignored",
     {on(7, ""), allOn(""), rangeOn(1, 9, "")},
     {{7, "main.c:1", false}},
     "|"},
    {"a message at INT_MAX splits the range below it",
     {rangeOn(kMax - 5, kMax, "main.c:10"), off(kMax, "main.c:20")},
     {{kMax, "main.c:25", false}, {kMax - 1, "main.c:25", true}},
     sMax + "|" + std::to_string(kMax - 5) + "~" + std::to_string(kMax - 1)},
    {"a message at INT_MIN splits the range above it",
     {rangeOn(kMin, kMin + 5, "main.c:10"), off(kMin, "main.c:20")},
     {{kMin, "main.c:25", false}, {kMin + 1, "main.c:25", true}},
     sMin + "|" + std::to_string(kMin + 1) + "~" + std::to_string(kMin + 5)},
    {"a message next to INT_MIN leaves a one-number entry at INT_MIN",
     {rangeOn(kMin, kMin + 1, "main.c:10"), off(kMin + 1, "main.c:20")},
     {{kMin, "main.c:25", true}, {kMin + 1, "main.c:25", false}},
     sMin + " " + std::to_string(kMin + 1) + "|"},
    {"ranges over the whole int line",
     {on(0, "main.c:10"), rangeOn(kMin, 0, "main.c:20"), rangeOff(-5, kMax, "main.c:30")},
     {{kMin, "main.c:35", true}, {-6, "main.c:35", true}, {-5, "main.c:35", false}, {-5, "main.c:25", true},
      {kMax, "main.c:25", false}, {0, "main.c:15", true}, {0, "main.c:35", false}},
     "0|" + sMin + "~-6 -5~-1 1~" + sMax},
    {"a range of all numbers around entries at both ends",
     {on(kMin, "main.c:10"), on(kMax, "main.c:10"), rangeOn(kMin, kMax, "main.c:20")},
     {{kMin, "main.c:15", true}, {0, "main.c:15", false}, {0, "main.c:25", true}, {kMax, "main.c:15", true}},
     sMin + " " + sMax + "|" + std::to_string(kMin + 1) + "~" + std::to_string(kMax - 1)},
};

class PragmaSequence : public testing::TestWithParam<PragmaCase> {};

TEST_P(PragmaSequence, AnswersItsQueries)
{
    const PragmaCase& c = GetParam();
    PragmaRegionTable table;
    for (const Pragma& p : c.pragmas)
        apply(table, p);
    for (const Query& q : c.queries) {
        // An empty where asks about no location at all.
        const U_LocationHandle location = q.where.empty() ? U_LocationHandle() : place(q.where);
        EXPECT_EQ(table.isHidden(q.message, location), q.hidden) << "message " << q.message << " at " << q.where;
    }
    // Cases with an empty shape check only their queries.
    if (!c.shape.empty()) {
        EXPECT_EQ(shapeOf(table), c.shape);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, PragmaSequence, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<PragmaCase>& info) {
                             // gtest accepts test names made only of letters, digits and
                             // underscores, so every other character becomes '_'. The cast to
                             // unsigned char keeps std::isalnum away from negative char values.
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

struct ChainCase {
    std::string a;
    std::string b;
    bool before;
};

TEST(ChainBefore, IsAnInclusiveOrderOfIncludeChains)
{
    // Chains are compared from the outermost level inward, and columns are ignored. Equal
    // positions count as before, so the order is inclusive. When the outer line is the same and
    // only one side is inside a header, both directions are true. Different main files are never
    // ordered. A non-empty chain comes before an empty one, and an empty chain comes before
    // nothing.
    const std::vector<ChainCase> cases = {
        {"main.c:10", "main.c:20", true},
        {"main.c:20", "main.c:10", false},
        {"main.c:10", "main.c:10", true},
        {"main.c:10:9", "main.c:10:1", true},
        {"h.h:30<main.c:5", "h.h:10<main.c:20", true},
        {"h.h:10<main.c:20", "h.h:30<main.c:5", false},
        {"h.h:10<main.c:5", "h.h:30<main.c:5", true},
        {"h.h:30<main.c:5", "h.h:10<main.c:5", false},
        {"main.c:5", "h.h:1<main.c:5", true},
        {"h.h:1<main.c:5", "main.c:5", true},
        {"a.h:9<main.c:5", "b.h:1<main.c:5", true},
        {"a.c:1", "b.c:2", false},
        {"b.c:2", "a.c:1", false},
        {"main.c:2147483648", "main.c:1", true}, // lines compare signed
        {"main.c:1", "", true},
        {"", "main.c:1", false},
        {"", "", false},
    };
    for (const ChainCase& c : cases)
        EXPECT_EQ(chainBefore(chainOf(c.a), chainOf(c.b)), c.before) << c.a << " before " << c.b;
}

TEST(LocationChain, ListsTheLocationThenItsIncludes)
{
    const LocationChain chain = chainOf("c.h:1<b.h:2<main.c:3");
    ASSERT_EQ(chain.size(), 3u);
    EXPECT_EQ(locationLine(chain[0]), 1u);
    EXPECT_EQ(locationLine(chain[2]), 3u);
    // givenPath returns the bare name, without the "/src/" that place adds.
    EXPECT_EQ(locationFilename(chain[2]).givenPath(), "main.c");
    // A null location gives an empty chain.
    EXPECT_TRUE(locationChain(U_LocationHandle()).empty());
}

TEST(PragmaRegionTable, InsertRangeEntryPlacesEachFormWhereItBelongs)
{
    PragmaRegionTable table;
    // The return value is true only when a range entry was stored. An inverted range (5, 4)
    // returns false and leaves no trace in the shape below.
    EXPECT_FALSE(table.insertRangeEntry({5, 4, {}}));
    // A one-number range returns false, but the shape below shows it stored as message entry 7.
    EXPECT_FALSE(table.insertRangeEntry({7, 7, {}}));
    EXPECT_TRUE(table.insertRangeEntry({20, 30, {}}));
    EXPECT_TRUE(table.insertRangeEntry({1, 3, {}}));
    EXPECT_FALSE(table.insertRangeEntry({2, 2, {}}));
    // Entries come out in ascending order whatever the order of insertion.
    EXPECT_EQ(shapeOf(table), "2 7|1~3 20~30");
    // clear empties the message entries, the range entries and the all-messages regions.
    table.clear();
    EXPECT_EQ(shapeOf(table), "|");
    EXPECT_TRUE(table.allRegions().empty());
}

TEST(PragmaRegionTable, InstanceIsOneEmptyTable)
{
    // instance returns the same non-null pointer on every call.
    PragmaRegionTable* table = PragmaRegionTable::instance();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table, PragmaRegionTable::instance());
    EXPECT_FALSE(table->isHidden(1, place("main.c:1")));
}

TEST(PragmaMessageRange, UncoveredPartsStayInsideIntAndDropEmptyParts)
{
    // Writes each part as [first,last], so an empty result is the empty string.
    auto text = [](const std::vector<PragmaMessageRange>& parts) {
        std::string s;
        for (const auto& p : parts)
            s += "[" + std::to_string(p.first) + "," + std::to_string(p.last) + "]";
        return s;
    };
    // rangeWithout removes one number from a range. It gives two parts when the number is inside,
    // one part when it sits at an edge, and none when the range is only that number. The parts are
    // computed without stepping past INT_MIN or INT_MAX.
    EXPECT_EQ(text(rangeWithout(1, 10, 5)), "[1,4][6,10]");
    EXPECT_EQ(text(rangeWithout(1, 10, 1)), "[2,10]");
    EXPECT_EQ(text(rangeWithout(1, 10, 10)), "[1,9]");
    EXPECT_EQ(text(rangeWithout(kMin, kMax, kMin)), "[" + std::to_string(kMin + 1) + "," + sMax + "]");
    EXPECT_EQ(text(rangeWithout(kMin, kMax, kMax)), "[" + sMin + "," + std::to_string(kMax - 1) + "]");
    EXPECT_EQ(text(rangeWithout(kMax, kMax, kMax)), "");
    EXPECT_EQ(text(uncoveredParts(kMin, kMax, {{kMin, kMax}})), "");
    // uncoveredParts takes the covered ranges in any order, even overlapping. The inverted {9, 8}
    // covers nothing, which leaves [7,14] whole. A range with first > last gives no parts.
    EXPECT_EQ(text(uncoveredParts(1, 20, {{15, 25}, {3, 4}, {4, 6}, {9, 8}})), "[1,2][7,14]");
    EXPECT_EQ(text(uncoveredParts(1, 0, {})), "");
}

} // namespace

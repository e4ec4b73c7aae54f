// Source locations: the variant that each combination of context yields,
// context operations that share and never change, the two orderings (which
// ignore context), and release of very long chains.

#include "diagnostics/LocationCompare.h"
#include "diagnostics/StringPool.h"
#include "diagnostics/U_LocationData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Property values of the variant numbering: variant = 1 + sum.
enum : int { kIncl = 1, kMacro = 2, kHL = 4, kInst = 8, kCalled = 16 };

// Unlike the diagnostics helper, the as-named form here is only the last component. With no '/',
// npos + 1 wraps to 0 and the whole text is used.
U_Filename file(const std::string& fullPath)
{
    return U_Filename(fullPath, fullPath.substr(fullPath.rfind('/') + 1));
}

U_LocationHandle plain(const std::string& path, std::uint32_t line, std::uint32_t column = 0)
{
    return createLocation(file(path), line, column);
}

// One-step macro history at /loc/macros.h:7:1 with no parent. The name is interned, so equal names
// give one pointer.
U_RefPtr<U_MacroHistory> macro(const char* name)
{
    return U_RefPtr<U_MacroHistory>(new U_MacroHistory(plain("/loc/macros.h", 7, 1),
                                                       StringPool::instance().intern(name),
                                                       U_RefPtr<U_MacroHistory>()));
}

// A location at /loc/x.c:10:3 with exactly the properties in `bits`.
U_LocationHandle withProperties(int bits)
{
    // Include location and macro history can only be given at creation, so both go into the one
    // creating call. An empty handle yields no property.
    U_LocationHandle incl = (bits & kIncl) ? plain("/loc/incl.c", 1) : U_LocationHandle();
    U_RefPtr<U_MacroHistory> hist = (bits & kMacro) ? macro("MAC") : U_RefPtr<U_MacroHistory>();
    U_LocationHandle l = createLocationWithInclLocAndMacroHist(incl, file("/loc/x.c"), 10, 3, hist);
    // HL, instantiated-from and called-from are added afterwards, each call returning a new
    // location. For example, bits = kIncl | kHL = 5 should give variant 6.
    if (bits & kHL) l = locationWithHLLoc(l, file("/loc/hl.c"), 99);
    if (bits & kInst) l = locationWithInstFromLoc(l, plain("/loc/inst.c", 5), makeObjectDisplayName("T<int>"));
    if (bits & kCalled) l = locationWithCalledFromLoc(l, plain("/loc/call.c", 6));
    return l;
}

void expectProperties(const U_LocationHandle& l, int bits)
{
    EXPECT_EQ(bits + 1, l->variant());
    EXPECT_EQ((bits & kIncl) != 0, locationHasInclLoc(l));
    EXPECT_EQ((bits & kMacro) != 0, locationHasMacroHist(l));
    EXPECT_EQ((bits & kHL) != 0, locationHasHLLoc(l));
    EXPECT_EQ((bits & kInst) != 0, locationHasInstFromLoc(l));
    EXPECT_EQ((bits & kCalled) != 0, locationHasCalledFromLoc(l));
    EXPECT_EQ(10u, locationLine(l));
    EXPECT_EQ(3u, locationColumn(l));
    EXPECT_EQ(file("/loc/x.c"), locationFilename(l));
}

// Creation alone reaches only variants 1 to 4. An empty include handle or empty macro history
// gives the same variant as leaving it out ("empty incl" gives 1, "only macro" gives 3).
TEST(LocationVariants, CreationYieldsV1ToV4)
{
    const U_LocationHandle incl = plain("/loc/incl.c", 1);
    const U_RefPtr<U_MacroHistory> hist = macro("M");
    struct Case {
        const char* what;
        U_LocationHandle location;
        int variant;
    };
    const Case cases[] = {
        {"plain", createLocation(file("/loc/x.c"), 10, 3), 1},
        {"incl", createLocationWithInclLoc(incl, file("/loc/x.c"), 10, 3), 2},
        {"empty incl", createLocationWithInclLoc(U_LocationHandle(), file("/loc/x.c"), 10, 3), 1},
        {"macro", createLocationWithMacroHist(file("/loc/x.c"), 10, 3, hist), 3},
        {"empty macro", createLocationWithMacroHist(file("/loc/x.c"), 10, 3, U_RefPtr<U_MacroHistory>()), 1},
        {"both", createLocationWithInclLocAndMacroHist(incl, file("/loc/x.c"), 10, 3, hist), 4},
        {"only macro", createLocationWithInclLocAndMacroHist(U_LocationHandle(), file("/loc/x.c"), 10, 3, hist), 3},
        {"only incl", createLocationWithInclLocAndMacroHist(incl, file("/loc/x.c"), 10, 3, U_RefPtr<U_MacroHistory>()), 2},
        {"neither", createLocationWithInclLocAndMacroHist(U_LocationHandle(), file("/loc/x.c"), 10, 3,
                                                          U_RefPtr<U_MacroHistory>()), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // expectProperties takes the property bits, which are the variant minus 1.
        expectProperties(c.location, c.variant - 1);
    }
    // A plain location reports an unset include location, and the getters return the very handles
    // that were passed in.
    EXPECT_FALSE(locationInclLoc(cases[0].location).isSet());
    EXPECT_EQ(incl, locationInclLoc(cases[1].location));
    EXPECT_EQ(hist, locationMacroHist(cases[3].location));
}

TEST(LocationVariants, EverySlotOfEveryVariantYieldsTheTableVariant)
{
    // Slot 6 adds HL (+4), slot 7 instantiated-from (+8), slot 8 called-from
    // (+16); a variant that already has the property keeps its number.
    struct Slot {
        const char* name;
        int property;
    };
    const Slot slots[] = {{"withHLLoc", kHL}, {"withInstFromLoc", kInst}, {"withCalledFromLoc", kCalled}};
    // bits 0 to 31 covers every combination of the five properties, that is, variants 1 to 32.
    for (int bits = 0; bits < 32; ++bits) {
        const U_LocationHandle receiver = withProperties(bits);
        SCOPED_TRACE("V" + std::to_string(bits + 1));
        expectProperties(receiver, bits);
        for (const Slot& slot : slots) {
            SCOPED_TRACE(slot.name);
            U_LocationHandle result;
            switch (slot.property) {
            case kHL: result = receiver->withHLLoc(file("/loc/hl2.c"), 77); break;
            case kInst: result = receiver->withInstFromLoc(plain("/loc/inst2.c", 8), makeObjectDisplayName("U")); break;
            default: result = receiver->withCalledFromLoc(plain("/loc/call2.c", 9)); break;
            }
            // Every context operation returns a new object, even when the receiver already has
            // that property and the variant number stays the same.
            EXPECT_NE(receiver, result);
            expectProperties(result, bits | slot.property);
            expectProperties(receiver, bits); // the receiver stays as it was
            // Properties not touched by the slot are shared, not copied.
            if (bits & kIncl) {
                EXPECT_EQ(locationInclLoc(receiver), locationInclLoc(result));
            }
            if (bits & kMacro) {
                EXPECT_EQ(locationMacroHist(receiver), locationMacroHist(result));
            }
            if ((bits & kInst) && slot.property != kInst) {
                EXPECT_EQ(locationInstFromLoc(receiver), locationInstFromLoc(result));
            }
            if ((bits & kHL) && slot.property != kHL) {
                EXPECT_EQ(99u, locationHLLine(result));
                EXPECT_EQ(file("/loc/hl.c"), locationHLFilename(result));
            }
        }
    }
}

// The effect on the variant does not depend on the order of the steps. From a plain start, every
// order gives 1 + 4 + 8 + 16 = 29. From include plus macro, it gives 1 + 1 + 2 + 4 + 8 + 16 = 32.
TEST(LocationVariants, ContextOperationsInAnyOrderReachTheFullVariant)
{
    using Step = U_LocationHandle (*)(const U_LocationHandle&);
    // Step is a plain function pointer, so only captureless lambdas can convert to it.
    const Step hl = [](const U_LocationHandle& l) { return locationWithHLLoc(l, file("/loc/hl.c"), 1); };
    const Step inst = [](const U_LocationHandle& l) {
        return locationWithInstFromLoc(l, plain("/loc/i.c", 1), makeObjectDisplayName("I"));
    };
    const Step call = [](const U_LocationHandle& l) { return locationWithCalledFromLoc(l, plain("/loc/c.c", 1)); };
    const std::vector<std::vector<Step>> orders = {
        {hl, inst, call}, {hl, call, inst}, {inst, hl, call}, {inst, call, hl}, {call, hl, inst}, {call, inst, hl}};
    for (int start : {0, kIncl | kMacro}) {
        for (const auto& order : orders) {
            U_LocationHandle l = withProperties(start);
            for (Step step : order) l = step(l);
            EXPECT_EQ(start == 0 ? 29 : 32, l->variant());
        }
    }
}

// The second HL location replaces the first in the new location (second.h:20), the variant stays 5
// (1 + 4), and `first` keeps first.h:10.
TEST(LocationContext, HLLocationIsReplacedAndTheReceiverKeepsItsOwn)
{
    const U_LocationHandle base = plain("/hl/a.c", 4, 2);
    const U_LocationHandle first = locationWithHLLoc(base, file("/hl/first.h"), 10);
    const U_LocationHandle second = locationWithHLLoc(first, file("/hl/second.h"), 20);
    EXPECT_FALSE(locationHasHLLoc(base));
    EXPECT_EQ(file("/hl/first.h"), locationHLFilename(first));
    EXPECT_EQ(10u, locationHLLine(first));
    EXPECT_EQ(file("/hl/second.h"), locationHLFilename(second));
    EXPECT_EQ(20u, locationHLLine(second));
    EXPECT_EQ(5, second->variant());
}

// getInstFromDepth counts instantiated-from links: i1 has one and i2 has two. instantiationDepth
// also counts the location itself: i0 gives 1 and i2 gives 3.
TEST(LocationContext, InstantiationDepthComesFromTheGivenLocationAlone)
{
    const U_LocationHandle i0 = plain("/inst/a.c", 1);
    const U_LocationHandle i1 = locationWithInstFromLoc(plain("/inst/a.c", 2), i0, makeObjectDisplayName("A"));
    const U_LocationHandle i2 = locationWithInstFromLoc(plain("/inst/a.c", 3), i1, makeObjectDisplayName("B"));
    EXPECT_EQ(1u, U_LocationData::getInstFromDepth(i1));
    EXPECT_EQ(2u, U_LocationData::getInstFromDepth(i2));
    EXPECT_EQ(1u, U_LocationData::instantiationDepth(i0));
    EXPECT_EQ(3u, U_LocationData::instantiationDepth(i2));

    const U_LocationHandle i3 = locationWithInstFromLoc(plain("/inst/a.c", 4), i2, makeObjectDisplayName("C"));
    EXPECT_EQ(3u, U_LocationData::getInstFromDepth(i3));
    // Replacing the property of a deep location with a shallow one: depth 1.
    const U_LocationHandle replaced = locationWithInstFromLoc(i3, i0, makeObjectDisplayName("D"));
    EXPECT_EQ(1u, U_LocationData::getInstFromDepth(replaced));
    EXPECT_EQ(i0, locationInstFromLoc(replaced));
    EXPECT_EQ("D", locationInstFromName(replaced)->name());
    EXPECT_EQ(i2, locationInstFromLoc(i3)); // the receiver keeps its own
}

// Adding a called-from location to a location that already has a chain puts it at the end, not the
// front: r3 walks c1, c2, c3 in that order.
TEST(LocationContext, CalledFromLocationsAppendAtTheEndOfTheChain)
{
    const U_LocationHandle l = plain("/call/main.c", 1, 1);
    const U_LocationHandle c1 = plain("/call/c1.c", 11, 1);
    const U_LocationHandle c2 = plain("/call/c2.c", 22, 2);
    const U_LocationHandle c3 = plain("/call/c3.c", 33, 3);
    const U_LocationHandle r1 = locationWithCalledFromLoc(l, c1);
    const U_LocationHandle r2 = locationWithCalledFromLoc(r1, c2);
    const U_LocationHandle r3 = locationWithCalledFromLoc(r2, c3);

    // Walks the called-from links and records file:line:column of each one visited.
    auto chain = [](U_LocationHandle at) {
        std::vector<std::string> links;
        while (locationHasCalledFromLoc(at)) {
            at = locationCalledFromLoc(at);
            links.push_back(locationFilename(at).fullPath() + ":" + std::to_string(locationLine(at)) + ":"
                            + std::to_string(locationColumn(at)));
        }
        return links;
    };
    EXPECT_EQ((std::vector<std::string>{"/call/c1.c:11:1", "/call/c2.c:22:2", "/call/c3.c:33:3"}), chain(r3));
    EXPECT_EQ((std::vector<std::string>{"/call/c1.c:11:1", "/call/c2.c:22:2"}), chain(r2));
    EXPECT_EQ((std::vector<std::string>{"/call/c1.c:11:1"}), chain(r1));
    EXPECT_TRUE(chain(l).empty());
    EXPECT_FALSE(locationHasCalledFromLoc(c1)); // the argument is shared, not changed
    // Three steps from r3 reach c3 itself, so the handles compare equal.
    EXPECT_EQ(c3, locationCalledFromLoc(locationCalledFromLoc(locationCalledFromLoc(r3))));
}

// Extending raises the counts of the include location and the macro history by one each, and the
// scope end restores them. base keeps count 1, so the new location does not hold base.
TEST(LocationContext, NewLocationsShareTheHeldObjects)
{
    const U_LocationHandle incl = plain("/share/incl.h", 1);
    const U_RefPtr<U_MacroHistory> hist = macro("SHARE");
    const U_LocationHandle base = createLocationWithInclLocAndMacroHist(incl, file("/share/a.c"), 1, 1, hist);
    const std::uint32_t inclCount = incl->refCount();
    const std::uint32_t histCount = hist->refCount();
    {
        const U_LocationHandle extended = locationWithHLLoc(base, file("/share/hl.c"), 2);
        EXPECT_EQ(inclCount + 1, incl->refCount());
        EXPECT_EQ(histCount + 1, hist->refCount());
        EXPECT_EQ(1u, base->refCount());
    }
    EXPECT_EQ(inclCount, incl->refCount());
    EXPECT_EQ(histCount, hist->refCount());
}

// sameLocation, a key comparison of 0 and a full comparison of 0 all agree. Context, the as-named
// path and the letter case of the full path are ignored, but line, column and file matter.
// sameLocationObject tests identity only.
TEST(LocationCompare, EqualityIgnoresContextAndPathAsNamed)
{
    const U_LocationHandle a = withProperties(0);
    struct Case {
        const char* what;
        U_LocationHandle other;
        bool same;
    };
    const Case cases[] = {
        {"every context", withProperties(31), true},
        {"include and macro", withProperties(kIncl | kMacro), true},
        {"HL location elsewhere", withProperties(kHL), true},
        {"other path as named", createLocation(U_Filename("/loc/x.c", "other/name.c"), 10, 3), true},
        {"full path in other letter case", createLocation(file("/LOC/X.C"), 10, 3), true},
        {"other line", createLocation(file("/loc/x.c"), 11, 3), false},
        {"other column", createLocation(file("/loc/x.c"), 10, 0), false},
        {"other file", createLocation(file("/loc/y.c"), 10, 3), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.same, sameLocation(a, c.other));
        EXPECT_EQ(c.same, sameLocation(c.other, a));
        EXPECT_EQ(c.same, compareLocationKeys(a, c.other) == 0);
        EXPECT_EQ(c.same, compareLocations(a, c.other) == 0);
        EXPECT_FALSE(sameLocationObject(a, c.other));
    }
    EXPECT_TRUE(sameLocationObject(a, a));
}

// Files are matched regardless of letter case but ordered by raw bytes. B.c and a.c are different
// files and order 66 < 97, while A.C and a.c are one file, so their lines decide.
TEST(LocationCompare, OrderByFullPathTextThenLineThenColumn)
{
    struct Case {
        const char* what;
        U_LocationHandle a;
        U_LocationHandle b;
        int order;
    };
    const Case cases[] = {
        {"upper-case B (66) before a (97)", plain("/ord/B.c", 9), plain("/ord/a.c", 1), -1},
        {"a proper prefix first", plain("/ord/a.c", 9), plain("/ord/a.cc", 1), -1},
        {"high bytes are unsigned", plain("/ord/\xe4.c", 1), plain("/ord/z.c", 1), 1},
        {"same file: line first", plain("/ord/a.c", 2, 9), plain("/ord/a.c", 3, 1), -1},
        {"same line: column", plain("/ord/a.c", 3, 2), plain("/ord/a.c", 3, 1), 1},
        {"letter case of the path: one file", plain("/ord/A.C", 3, 1), plain("/ord/a.c", 4, 1), -1},
        {"line 2^31 is negative", plain("/ord/a.c", 2147483648u), plain("/ord/a.c", 1), -1},
        {"column 2^31 is negative", plain("/ord/a.c", 1, 2147483648u), plain("/ord/a.c", 1, 0), -1},
        {"equal", plain("/ord/a.c", 5, 5), plain("/ord/a.c", 5, 5), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.order, compareLocations(c.a, c.b));
        EXPECT_EQ(-c.order, compareLocations(c.b, c.a));
        // Within one file, key order equals full order. Between files, the key order is only
        // nonzero and antisymmetric.
        if (sameLocationFile(c.a, c.b)) {
            EXPECT_EQ(c.order, compareLocationKeys(c.a, c.b));
        } else {
            // Between files the key order is arbitrary but antisymmetric.
            EXPECT_NE(0, compareLocationKeys(c.a, c.b));
            EXPECT_EQ(-compareLocationKeys(c.a, c.b), compareLocationKeys(c.b, c.a));
        }
    }
}

// Two empty handles are equal, and an empty handle sorts before any location in both orderings.
TEST(LocationCompare, EmptyHandlesAreHandledWithoutDereferencing)
{
    const U_LocationHandle none;
    const U_LocationHandle some = plain("/empty/a.c", 1);
    EXPECT_TRUE(sameLocationObject(none, none));
    EXPECT_TRUE(sameLocationFile(none, none));
    EXPECT_FALSE(sameLocationFile(none, some));
    EXPECT_FALSE(sameLocationFile(some, none));
    EXPECT_TRUE(sameLocationFile(some, plain("/empty/A.c", 9)));
    EXPECT_TRUE(sameLocation(none, none));
    EXPECT_FALSE(sameLocation(none, some));
    EXPECT_FALSE(sameLocation(some, none));
    EXPECT_EQ(-1, compareLocations(none, some));
    EXPECT_EQ(1, compareLocations(some, none));
    EXPECT_EQ(0, compareLocations(none, none));
    EXPECT_EQ(-1, compareLocationKeys(none, some));
    // A location whose file was never named orders before named files.
    EXPECT_EQ(-1, compareLocations(createLocation(U_Filename(), 1, 1), some));
}

// Builds a million-link called-from chain and quarter-million-link include, instantiation and
// macro chains. The test passes if releasing each one finishes without overflowing the stack.
TEST(LocationLifetime, MillionLinkChainsAreReleasedWithoutRecursion)
{
    const int n = 1000000;
    U_LocationHandle calls = plain("/long/c.c", 0);
    U_LocationHandle includes = plain("/long/i.h", 0);
    U_LocationHandle instances = plain("/long/t.h", 0);
    U_RefPtr<U_MacroHistory> macros;
    const U_RefPtr<U_EntityDisplayName> name = makeObjectDisplayName("T");
    const U_Identifier id = StringPool::instance().intern("LONG");
    for (int i = 1; i <= n; ++i) {
        const U_Filename f = file("/long/x.c");
        // The previous chain becomes the called-from location of a fresh location, so the newest
        // link is the head. Each step adds one link to the front.
        calls = locationWithCalledFromLoc(createLocation(f, i, 0), calls);
        if (i % 4 == 0) includes = createLocationWithInclLoc(includes, f, i, 0);
        if (i % 4 == 1) instances = locationWithInstFromLoc(createLocation(f, i, 0), instances, name);
        // Each macro step holds the current include chain, so releasing the macros releases nodes
        // that the include chain shares.
        if (i % 4 == 2) macros = U_RefPtr<U_MacroHistory>(new U_MacroHistory(includes, id, macros));
    }
    // instances starts at depth 1 and gains a link for each i with i % 4 == 1, which happens
    // 250000 times, giving 250001 = n / 4 + 1.
    EXPECT_EQ(static_cast<std::uint32_t>(n / 4 + 1), U_LocationData::instantiationDepth(instances));
    // Each release would otherwise nest one destructor call per link.
    calls.reset();
    macros.reset();
    includes.reset();
    instances.reset();
    SUCCEED();
}

TEST(LocationLifetime, ReleasingOneChainKeepsTheSharedTailOfAnother)
{
    U_LocationHandle tail = plain("/shared/end.h", 0);
    for (std::uint32_t i = 1; i <= 1000; ++i) tail = createLocationWithInclLoc(tail, file("/shared/t.h"), i, 0);
    U_LocationHandle first = createLocationWithInclLoc(tail, file("/shared/a.c"), 1, 1);
    U_LocationHandle second = createLocationWithInclLoc(tail, file("/shared/b.c"), 2, 2);
    tail.reset();
    first.reset(); // the tail is still held by `second`
    std::uint32_t links = 0;
    // 1001 links: second's own link to the tail, plus the 1000 include links inside the tail. The
    // plain end has none.
    for (U_LocationHandle at = second; locationHasInclLoc(at); at = locationInclLoc(at)) ++links;
    EXPECT_EQ(1001u, links);
    const U_LocationHandle head = locationInclLoc(second);
    // After `first` and `tail` are released, the tail head is held only by `second` and by the
    // local `head`.
    EXPECT_EQ(2u, head->refCount()); // held by `second` and by `head` alone
}

// Adding to the end of a 300000-link chain must finish without one nested call per link, and must
// build a new chain rather than change the old one.
TEST(LocationLifetime, AppendingToALongCallChainDoesNotRecurse)
{
    U_LocationHandle chain = plain("/long2/end.c", 0);
    for (std::uint32_t i = 1; i <= 300000; ++i) chain = locationWithCalledFromLoc(plain("/long2/x.c", i), chain);
    const U_LocationHandle extended = locationWithCalledFromLoc(chain, plain("/long2/tail.c", 7));
    U_LocationHandle at = extended;
    std::uint32_t links = 0;
    while (locationHasCalledFromLoc(at)) {
        at = locationCalledFromLoc(at);
        ++links;
    }
    EXPECT_EQ(300001u, links);
    EXPECT_EQ(file("/long2/tail.c"), locationFilename(at));
    EXPECT_EQ(300000u, locationLine(chain)); // the old chain is untouched
}

TEST(LocationFile, EachLocationKeepsItsOwnFileNameValue)
{
    // The same full path named two ways, and files met in turns (more than
    // the few kept at hand): every location gives back the value it was
    // made with.
    const U_Filename named("/src/inc/a.h", "inc/a.h");
    // Same full path, other as-named form. The two compare equal as file names, yet each location
    // must give back its own given path.
    const U_Filename otherwise("/src/inc/a.h", "../inc/a.h");
    std::vector<U_Filename> files;
    for (int i = 0; i < 3000; ++i) files.emplace_back("/src/f" + std::to_string(i) + ".c", "f" + std::to_string(i) + ".c");
    std::vector<U_LocationHandle> locations;
    for (int round = 0; round < 2; ++round) {
        locations.push_back(createLocation(named, 1, 1));
        locations.push_back(createLocation(otherwise, 2, 1));
        for (const U_Filename& f : files) locations.push_back(createLocation(f, 3, 0));
    }
    for (int round = 0; round < 2; ++round) {
        // Each round pushed 2 + 3000 locations, so this is the index of the round's first one.
        const std::size_t at = round * (files.size() + 2);
        EXPECT_EQ(locationFilename(locations[at]).givenPathString().str(), "inc/a.h");
        EXPECT_EQ(locationFilename(locations[at + 1]).givenPathString().str(), "../inc/a.h");
        EXPECT_EQ(locationFilename(locations[at]), locationFilename(locations[at + 1]));
        for (std::size_t i = 0; i < files.size(); ++i)
            EXPECT_EQ(locationFilename(locations[at + 2 + i]).givenPathString().str(), files[i].givenPathString().str());
    }
    // A copy with context keeps the file too.
    U_LocationHandle withHL = locationWithHLLoc(locations[1], named, 9);
    EXPECT_EQ(locationFilename(withHL).givenPathString().str(), "../inc/a.h");
    EXPECT_EQ(locationHLFilename(withHL).givenPathString().str(), "inc/a.h");
}

} // namespace

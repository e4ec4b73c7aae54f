// Diagnostics: text forms, the total order, equality, and the debugging
// chains of option `debug`. No command line is current unless a test sets
// one, so file names print as full paths (option expandfilenames is on by
// default).

#include "diagnostics/M_Diagnostic.h"
#include "diagnostics/StringPool.h"

#include "model_debug_keywords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using DiagPtr = U_RefPtr<M_Diagnostic>;

// Builds a file name whose full path is the argument and whose as-named form is "named/" plus the
// last path component, so "/t/b.h" gives "named/b.h". The distinct prefix shows which form
// toString printed. With no '/' in the text, rfind gives npos and npos + 1 wraps to 0, so the
// whole text follows the prefix.
U_Filename file(const std::string& fullPath)
{
    return U_Filename(fullPath, "named/" + fullPath.substr(fullPath.rfind('/') + 1));
}

// The column defaults to 0, which the head of the text form leaves out ("/t/a.c:3:").
U_LocationHandle at(const std::string& path, std::uint32_t line, std::uint32_t column = 0)
{
    return createLocation(file(path), line, column);
}

// Texts are added as string parameters in vector order, so parameter indexes follow the vector.
DiagPtr diag(std::int32_t message, const U_LocationHandle& location, const std::vector<std::string>& texts = {})
{
    DiagPtr d(new M_Diagnostic(message, location));
    for (const std::string& text : texts) d->addStringParam(text);
    return d;
}

// Resetting before and after each test keeps debug keywords or expandfilenames set by one test
// from leaking into the next.
class DiagnosticText : public ::testing::Test {
protected:
    void SetUp() override { setDebugKeywordsForTest({}); }
    void TearDown() override { setDebugKeywordsForTest({}); }
};

// Text form traced by these cases: "path:line[:column]: Msg=N #params=K", then "{p1, p2}" when
// there are parameters, then any hidden suffix.
TEST_F(DiagnosticText, PlaceMessageParametersAndFlags)
{
    const U_RefPtr<U_EntityDisplayName> entity = makeObjectDisplayName("ns::T");
    struct Case {
        const char* what;
        DiagPtr diagnostic;
        std::string expected;
    };
    std::vector<Case> cases;
    // Without a location the head is the placeholder "nofile.cc:0".
    cases.push_back({"no location", diag(5, U_LocationHandle()), "nofile.cc:0: Msg=5 #params=0"});
    cases.push_back({"column 0 is not shown", diag(7, at("/t/a.c", 3)), "/t/a.c:3: Msg=7 #params=0"});
    cases.push_back({"column and two texts", diag(7, at("/t/a.c", 3, 4), {"x", "y"}),
                     "/t/a.c:3:4: Msg=7 #params=2 {x, y}"});
    cases.push_back({"signed message number", diag(-1, at("/t/a.c", 1, 1)), "/t/a.c:1:1: Msg=-1 #params=0"});
    // An HL location supplies the file and line of the head (hl.h:30), but the column 4 still
    // comes from the diagnostic's own location.
    cases.push_back({"HL file and line with the own column",
                     diag(9, locationWithHLLoc(at("/t/a.c", 3, 4), file("/t/hl.h"), 30)),
                     "/t/hl.h:30:4: Msg=9 #params=0"});
    {
        DiagPtr d = diag(1, at("/t/a.c", 2));
        d->hiddenByPragma = 1;
        cases.push_back({"hidden by pragma", d, "/t/a.c:2: Msg=1 #params=0 hidden by pragma"});
        DiagPtr u = diag(1, at("/t/a.c", 2));
        u->hiddenByUser = 1;
        cases.push_back({"hidden by user", u, "/t/a.c:2: Msg=1 #params=0 hidden by user"});
        DiagPtr both = diag(1, at("/t/a.c", 2));
        both->hiddenByPragma = 1;
        both->hiddenByUser = 1;
        both->hidden = 1;
        both->fourthFlag = 1;
        cases.push_back({"hidden by both", both, "/t/a.c:2: Msg=1 #params=0 hidden by pragma, user"});
    }
    {
        // Both entity parameters, added with 0 and 1, print the same "{ns::T,ns::T}" because every
        // form of this display name is one text. The number prints unsigned, and the file name
        // prints as its full path because expandfilenames is on by default.
        DiagPtr d = diag(2, U_LocationHandle());
        d->addEntityParam(entity, 0);
        d->addEntityParam(entity, 1);
        d->addListParam({"a", "b"});
        d->addListParam({});
        d->addNumberParam(4294967295u);
        d->addStringParam("c-string");
        d->addConvertedStringParam("converted");
        d->addFilenameParam(file("/t/param.c"));
        cases.push_back({"every simple parameter kind", d,
                         "nofile.cc:0: Msg=2 #params=8 {Entity={ns::T,ns::T}, Entity={ns::T,ns::T}, List={a,b}, "
                         "List={}, 4294967295, c-string, converted, /t/param.c}"});
    }
    {
        // An empty message list prints "MsgList={}". Several diagnostics are joined by " ; ", the
        // overload taking one diagnostic gives a one-element list, and each nested diagnostic uses
        // the same format recursively.
        DiagPtr d = diag(3, at("/t/a.c", 1));
        d->addMsgListParam(std::vector<DiagPtr>{});
        d->addMsgListParam(std::vector<DiagPtr>{diag(20, at("/t/z.c", 9), {"p"}), diag(10, U_LocationHandle())});
        d->addMsgListParam(diag(4, at("/t/one.c", 1, 1)));
        cases.push_back({"message lists nest text forms in the order read", d,
                         "/t/a.c:1: Msg=3 #params=3 {MsgList={}, MsgList={/t/z.c:9: Msg=20 #params=1 {p} ; "
                         "nofile.cc:0: Msg=10 #params=0}, MsgList={/t/one.c:1:1: Msg=4 #params=0}}"});
        // hasMsgListParam is true once any message list parameter exists, even an empty one, and
        // false when there are only string parameters.
        EXPECT_TRUE(d->hasMsgListParam());
        EXPECT_FALSE(diag(1, U_LocationHandle(), {"x"})->hasMsgListParam());
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.expected, c.diagnostic->toString());
    }
}

// Each keyword appends one chain, always in the order incl, inst, call, whatever the order of the
// keywords.
TEST_F(DiagnosticText, DebugKeywordsAppendTheContextChains)
{
    // a.c:10:2, included from b.h:3 (itself included from c.h:5:1),
    // instantiated from i.h:7:7, called from k.c:8:0.
    const U_LocationHandle c = at("/t/c.h", 5, 1);
    // Column 0 is printed inside chain texts ("/t/b.h:3:0"), unlike the head, where column 0 is
    // dropped.
    const U_LocationHandle b = createLocationWithInclLoc(c, file("/t/b.h"), 3, 0);
    U_LocationHandle l = createLocationWithInclLoc(b, file("/t/a.c"), 10, 2);
    l = locationWithInstFromLoc(l, at("/t/i.h", 7, 7), makeObjectDisplayName("I"));
    // The called-from location has its own HL location, so the call chain prints k-hl.c:80 with
    // column 0 instead of k.c:8.
    l = locationWithCalledFromLoc(l, locationWithHLLoc(at("/t/k.c", 8), file("/t/k-hl.c"), 80));
    const DiagPtr d = diag(42, l);
    const std::string head = "/t/a.c:10:2: Msg=42 #params=0";
    const std::string incl = " incl {/t/b.h:3:0: Msg=1599 #params=0 incl {/t/c.h:5:1: Msg=1599 #params=0}}";
    const std::string inst = " inst {/t/i.h:7:7: Msg=1597 #params=0}";
    const std::string call = " call {/t/k-hl.c:80:0: Msg=1570 #params=0}";

    struct Case {
        std::vector<std::string> keywords;
        std::string expected;
    };
    // The last case shows that keywords match only exactly, letter case included, so neither a
    // lower-case spelling nor a prefix enables anything.
    const Case cases[] = {
        {{}, head},
        {{"showInclLoc"}, head + incl},
        {{"showCallLoc", "showInstLoc"}, head + inst + call},
        {{"showInclLoc", "showInstLoc", "showCallLoc"}, head + incl + inst + call},
        {{"showinclloc", "showIncl"}, head}, // exact match only
    };
    // One diagnostic serves every case: toString reads the current command line on each call.
    for (const Case& c : cases) {
        setDebugKeywordsForTest(c.keywords);
        EXPECT_EQ(c.expected, d->toString());
    }
    // Without a location there is nothing to follow.
    setDebugKeywordsForTest({"showInclLoc", "showInstLoc", "showCallLoc"});
    // With every keyword on, a diagnostic without a location still prints no chains.
    EXPECT_EQ("nofile.cc:0: Msg=1 #params=0", diag(1, U_LocationHandle())->toString());
    // A chain text of a location without that context is empty.
    EXPECT_EQ("", locationChainText(c, "incl", 1599, locationHasInclLoc, locationInclLoc));
}

// With expandfilenames off, the head, the file name parameter and the include chain all print the
// as-named "named/..." form.
TEST_F(DiagnosticText, PathsAsNamedWhenExpandFilenamesIsOff)
{
    setDebugKeywordsForTest({"showInclLoc"}, false);
    const U_LocationHandle b = at("/t/b.h", 3);
    // The HL location wraps an include location: the head takes h.c:9 and the own column 2, while
    // the incl chain still follows b.h.
    const U_LocationHandle hl = locationWithHLLoc(createLocationWithInclLoc(b, file("/t/a.c"), 1, 2), file("/t/h.c"), 9);
    DiagPtr d = diag(8, hl);
    d->addFilenameParam(file("/t/p.c"));
    EXPECT_EQ("named/h.c:9:2: Msg=8 #params=1 {named/p.c} incl {named/b.h:3:0: Msg=1599 #params=0}", d->toString());
}

// Order keys in rank: location (full-path bytes, line, column), then message number, then
// parameter count, then parameter texts. Each case also checks the swapped pair for antisymmetry,
// and that diagnosticLess agrees with a negative result.
TEST(DiagnosticOrder, KeysInOrderLocationMessageCountTexts)
{
    struct Case {
        const char* what;
        DiagPtr a;
        DiagPtr b;
        int order;
    };
    // "/o/B.c" sorts before "/o/a.c" because 'B' (66) < 'a' (97). Byte 0xE9 sorts after 'z'
    // because bytes compare unsigned. {"z"} precedes {"a","b"} because the count ranks first. A
    // diagnostic without a location sorts first even with message 99.
    const Case cases[] = {
        {"files by full-path text, same line", diag(1, at("/o/B.c", 5)), diag(1, at("/o/a.c", 5)), -1},
        {"file before line", diag(1, at("/o/a.c", 9)), diag(1, at("/o/c.c", 1)), -1},
        {"line", diag(9, at("/o/a.c", 1)), diag(1, at("/o/a.c", 2)), -1},
        {"column", diag(9, at("/o/a.c", 1, 1)), diag(1, at("/o/a.c", 1, 2)), -1},
        {"message numbers 5 and 12", diag(5, at("/o/a.c", 1)), diag(12, at("/o/a.c", 1)), -1},
        {"message numbers are signed", diag(-5, at("/o/a.c", 1)), diag(1, at("/o/a.c", 1)), -1},
        {"fewer parameters first", diag(5, at("/o/a.c", 1), {"z"}), diag(5, at("/o/a.c", 1), {"a", "b"}), -1},
        {"parameter texts", diag(5, at("/o/a.c", 1), {"a", "b"}), diag(5, at("/o/a.c", 1), {"a", "c"}), -1},
        {"proper prefix first", diag(5, at("/o/a.c", 1), {"ab"}), diag(5, at("/o/a.c", 1), {"abc"}), -1},
        {"unsigned bytes", diag(5, at("/o/a.c", 1), {"\xe9"}), diag(5, at("/o/a.c", 1), {"z"}), 1},
        {"context is ignored", diag(5, locationWithHLLoc(at("/o/a.c", 1), file("/o/zz.c"), 1)),
         diag(5, at("/o/a.c", 1)), 0},
        {"no location first", diag(99, U_LocationHandle()), diag(1, at("/o/a.c", 1)), -1},
        {"both without location: message", diag(1, U_LocationHandle()), diag(2, U_LocationHandle()), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.order, compareDiagnostics(c.a, c.b));
        EXPECT_EQ(-c.order, compareDiagnostics(c.b, c.a));
        EXPECT_EQ(c.order < 0, diagnosticLess(c.a, c.b));
    }
}

// Equality covers the location (ignoring context and the letter case of the full path), the
// message number, all four flags and the parameter texts.
TEST(DiagnosticEquality, LocationMessageFlagsAndParameterTexts)
{
    // Each call builds a fresh diagnostic, so changing one case never alters the reference `a` or
    // another case.
    auto base = [] {
        DiagPtr d = diag(5, at("/e/a.c", 3, 1), {"x"});
        d->hiddenByUser = 1;
        return d;
    };
    struct Case {
        const char* what;
        DiagPtr other;
        bool equal;
    };
    std::vector<Case> cases;
    cases.push_back({"same content", base(), true});
    {
        DiagPtr d = diag(5, locationWithCalledFromLoc(at("/e/A.C", 3, 1), at("/e/k.c", 1)), {"x"});
        d->hiddenByUser = 1;
        cases.push_back({"location equal but for context and letter case", d, true});
    }
    {
        DiagPtr d = base();
        d->message = 6;
        cases.push_back({"message", d, false});
    }
    // Each of the four flags is toggled alone, and each makes the pair unequal, although toString
    // shows only two of them.
    for (int flag = 0; flag < 4; ++flag) {
        DiagPtr d = base();
        std::uint8_t* flags[] = {&d->hiddenByPragma, &d->hiddenByUser, &d->hidden, &d->fourthFlag};
        *flags[flag] ^= 1;
        cases.push_back({"one flag", d, false});
    }
    {
        DiagPtr d = base();
        d->addStringParam("y");
        cases.push_back({"parameter count", d, false});
    }
    {
        // A list parameter holding "x" does not equal a string parameter "x", even though
        // location, message and flags match.
        DiagPtr d = diag(5, at("/e/a.c", 3, 1));
        d->addListParam({"x"});
        d->hiddenByUser = 1;
        cases.push_back({"parameter text", d, false});
    }
    {
        DiagPtr d = diag(5, U_LocationHandle(), {"x"});
        d->hiddenByUser = 1;
        cases.push_back({"no location", d, false});
    }
    const DiagPtr a = base();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both operand orders are checked, so equality must be symmetric.
        EXPECT_EQ(c.equal, *a == *c.other);
        EXPECT_EQ(c.equal, *c.other == *a);
    }
    // Two diagnostics without location compare without touching one.
    EXPECT_TRUE(*diag(1, U_LocationHandle()) == *diag(1, U_LocationHandle()));
}

// The copy starts with reference count 0 because no U_RefPtr holds it. It still compares equal,
// and param(0) of both compares equal.
TEST(DiagnosticCopy, SharesParametersAndStartsUnowned)
{
    DiagPtr d = diag(5, at("/c/a.c", 1), {"x"});
    d->hiddenByPragma = 1;
    M_Diagnostic copy(*d);
    EXPECT_EQ(0u, copy.refCount());
    EXPECT_TRUE(copy == *d);
    EXPECT_EQ(d->param(0), copy.param(0));
    // Copy assignment into a default-constructed diagnostic, followed by self-assignment through a
    // reference, must leave one parameter and keep equality.
    M_Diagnostic assigned;
    assigned = *d;
    M_Diagnostic& self = assigned;
    assigned = self; // self-assignment changes nothing
    EXPECT_TRUE(assigned == *d);
    EXPECT_EQ(1, assigned.paramCount());
}

} // namespace

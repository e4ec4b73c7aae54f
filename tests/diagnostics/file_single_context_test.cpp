// Locations with exactly one context part each: the writer's bytes and the
// reader's objects against bytes written out by hand, so that every context
// bit is tied to its own part (no fixture has only some of them).

#include "diagnostics/R_Reader.h"
#include "diagnostics/R_ReaderReferences.h"
#include "diagnostics/R_Writer.h"
#include "diagnostics/R_WriterReferences.h"
#include "diagnostics/StringPool.h"
#include "diagnostics/U_EntityDisplayName.h"
#include "diagnostics/U_MacroHistory.h"
#include "file_test_support.h"

#include <gtest/gtest.h>

using namespace filetest;

namespace {

// The location all rows share: location 0 in /m.c (file 0, new), line 10,
// column 2; the row's bits and part follow.
const std::string kOuter = R"(
    00 00 00 00                                               # location 0, new
    00 00 00 00 04 00 00 00 2f 6d 2e 63 03 00 00 00 6d 2e 63  #   file 0, new: "/m.c", "m.c"
    0a 00 00 00 02 00 00 00                                   #   line 10, column 2
)";

// Returns the file that every fixture's outer location lives in. Its two forms must match the
// "/m.c" and "m.c" texts in kOuter, which the writer defines there as file 0, new.
U_Filename mainFile()
{
    return U_Filename("/m.c", "m.c");
}

// The fixtures give each part the bit 1 shifted by its enumerator's index. Included is 0 and
// writes 01, Macro is 2 and writes 04, and Called is 4 and writes 10 (hex).
enum Part { Included, Instantiated, Macro, HL, Called };

// One row per part. The name becomes the test name's suffix, part picks the branch in build and
// expectOnly, and bitsAndPart is appended to kOuter to give the expected bytes.
struct SinglePart {
    const char* name;
    Part part;
    std::string bitsAndPart;  // hex: the context bits, then the part
};

// Google Test finds this overload when it prints a parameter in a failure message, so only the
// row's name is shown, not the long hex text.
void PrintTo(const SinglePart& row, std::ostream* out)
{
    *out << row.name;
}

U_LocationHandle build(Part part)
{
    const U_Filename file = mainFile();
    switch (part) {
    case Included:
        return createLocationWithInclLoc(createLocation(U_Filename("/i.h", "i.h"), 7, 0), file, 10, 2);
    case Instantiated:
        // The instantiated-from location is in the same file, so the row refers to file 0 by
        // number and does not define a new file.
        return locationWithInstFromLoc(createLocation(file, 10, 2), createLocation(file, 20, 1),
                                       makeObjectDisplayName("T"));
    case Macro: {
        // The history has no parent, which the row writes as a single 00 after the identifier. Its
        // column 5 is the value that expectOnly reads back.
        U_RefPtr<U_MacroHistory> history(
            new U_MacroHistory(createLocation(file, 10, 5), StringPool::instance().intern("MAC"), nullptr));
        return createLocationWithMacroHist(file, 10, 2, history);
    }
    case HL:
        return locationWithHLLoc(createLocation(file, 10, 2), U_Filename("/hl.c", "hl.c"), 99);
    case Called:
        return locationWithCalledFromLoc(createLocation(file, 10, 2), createLocation(file, 30, 0));
    }
    // Reached only for a value outside the five enumerators, and it returns an unset handle.
    return U_LocationHandle();
}

// The one part is there, with its contents; the other four are not.
void expectOnly(Part part, const U_LocationHandle& location)
{
    EXPECT_EQ(locationFilename(location).fullPath(), "/m.c");
    EXPECT_EQ(locationLine(location), 10u);
    EXPECT_EQ(locationColumn(location), 2u);
    // Each check compares against part == X, so exactly one of the five is expected true. A reader
    // that took the part from the wrong bit fails two of them.
    EXPECT_EQ(locationHasInclLoc(location), part == Included);
    EXPECT_EQ(locationHasInstFromLoc(location), part == Instantiated);
    EXPECT_EQ(locationHasMacroHist(location), part == Macro);
    EXPECT_EQ(locationHasHLLoc(location), part == HL);
    EXPECT_EQ(locationHasCalledFromLoc(location), part == Called);
    switch (part) {
    case Included:
        // If this assertion fails, the function returns at once, so the calls below never run on
        // an unset handle.
        ASSERT_TRUE(locationInclLoc(location).isSet());
        EXPECT_EQ(locationFilename(locationInclLoc(location)).fullPath(), "/i.h");
        EXPECT_EQ(locationLine(locationInclLoc(location)), 7u);
        break;
    case Instantiated:
        ASSERT_TRUE(locationInstFromLoc(location).isSet());
        EXPECT_EQ(locationLine(locationInstFromLoc(location)), 20u);
        EXPECT_EQ(locationColumn(locationInstFromLoc(location)), 1u);
        // Reads back the "T" that the row stores as a one-byte text, 01 00 00 00 54.
        EXPECT_EQ(locationInstFromName(location)->name(), "T");
        break;
    case Macro: {
        U_RefPtr<U_MacroHistory> history = locationMacroHist(location);
        ASSERT_TRUE(history.isSet());
        EXPECT_STREQ(history->identifier(), "MAC");
        EXPECT_EQ(locationColumn(history->location()), 5u);
        EXPECT_FALSE(history->parent().isSet());
        break;
    }
    case HL:
        EXPECT_EQ(locationHLFilename(location).fullPath(), "/hl.c");
        EXPECT_EQ(locationHLLine(location), 99u);
        break;
    case Called:
        ASSERT_TRUE(locationCalledFromLoc(location).isSet());
        EXPECT_EQ(locationLine(locationCalledFromLoc(location)), 30u);
        break;
    }
}

// Each TEST_P below runs once for each of the five rows given to INSTANTIATE_TEST_SUITE_P.
class SinglePartTest : public testing::TestWithParam<SinglePart> {};

} // namespace

TEST_P(SinglePartTest, WriterGivesTheBytesOfTheTables)
{
    TempDir dir;
    const std::string path = dir.file("w.bin");
    {
        U_LocationHandle location = build(GetParam().part);
        R_Writer writer(path);
        ASSERT_TRUE(writer.openForWrite());
        writeLocation(writer, location, false);
        ASSERT_TRUE(writer.close());
    }
    // Comparing as hex text makes a failure show the two byte sequences pair by pair.
    EXPECT_EQ(toHex(readFile(path)), toHex(hexBytes(kOuter + GetParam().bitsAndPart)));
}

TEST_P(SinglePartTest, ReaderTakesThePartAndNothingElse)
{
    // A word follows the location: reading the part from the wrong bit would
    // leave the reader somewhere else.
    TempDir dir;
    const std::string path = dir.file("r.bin");
    // The trailing bytes ef be ad de read little-endian as 0xDEADBEEF. Finding that value next,
    // and then the end of the file, proves the reader consumed exactly the part's bytes.
    writeFile(path, hexBytes(kOuter + GetParam().bitsAndPart + "ef be ad de"));
    R_Reader reader(path);
    ASSERT_TRUE(reader.open());
    U_LocationHandle location = readLocation(reader);
    ASSERT_TRUE(location.isSet());
    expectOnly(GetParam().part, location);
    EXPECT_EQ(reader.readInt(), 0xDEADBEEFu);
    EXPECT_TRUE(reader.atEnd());
}

// The lambda makes each row's name into a test name, for example
// Parts/SinglePartTest.ReaderTakesThePartAndNothingElse/HLLocation.
INSTANTIATE_TEST_SUITE_P(
    Parts, SinglePartTest,
    testing::Values(
        SinglePart{"IncludedFrom", Included, R"(
            01                                                        # bits: included from
            01 00 00 00                                               # location 1, new
            01 00 00 00 04 00 00 00 2f 69 2e 68 03 00 00 00 69 2e 68  #   file 1, new: "/i.h", "i.h"
            07 00 00 00 00 00 00 00 00                                #   line 7, column 0, no context
        )"},
        SinglePart{"InstantiatedFrom", Instantiated, R"(
            02                                                        # bits: instantiated from
            01 00 00 00 00 00 00 00 14 00 00 00 01 00 00 00 00        # location 1: file 0, line 20, column 1
            01 00 00 00 54                                            # display name "T"
        )"},
        SinglePart{"MacroHistory", Macro, R"(
            04                                                        # bits: macro history
            01 00 00 00 00 00 00 00 0a 00 00 00 05 00 00 00 00        # location 1: file 0, line 10, column 5
            00 00 00 00 03 00 00 00 4d 41 43                          # identifier 0, new: "MAC"
            00                                                        # no parent
        )"},
        SinglePart{"HLLocation", HL, R"(
            08                                                        # bits: HL location
            01 00 00 00 05 00 00 00 2f 68 6c 2e 63 04 00 00 00 68 6c 2e 63  # file 1, new: "/hl.c", "hl.c"
            63 00 00 00                                               # line 99
        )"},
        SinglePart{"CalledFrom", Called, R"(
            10                                                        # bits: called from
            01 00 00 00 00 00 00 00 1e 00 00 00 00 00 00 00 00        # location 1: file 0, line 30, column 0
        )"}),
    [](const testing::TestParamInfo<SinglePart>& info) { return std::string(info.param.name); });

// The diagnostics file reader against files written out by hand.

#include "diagnostics/M_InputTarn.h"

#include "diagnostics/M_ParamType.h"
#include "diagnostics/R_ReaderReferences.h"
#include "diagnostics/U_LocationData.h"
#include "diagnostics/U_MacroHistory.h"
#include "core/U_ResourceShortage.h"
#include "file_fixtures.h"
#include "tests/param_names.h"
#include "../platform/descriptor_limit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

using namespace filetest;

namespace {

// Everything one read gives: the reader's object, which is unset when the file is rejected or
// missing, whatever the read printed to stderr, and copies of the object's diagnostics and
// suppression records.
struct ReadResult {
    U_RefPtr<M_InputTarn> input;
    std::string errors;
    std::vector<U_RefPtr<M_Diagnostic>> diagnostics;
    std::vector<U_RefPtr<M_SuppressionRecord>> records;
};

// Writes the bytes to <name>.err beside <name> in dir, then reads it with readErrorFileAt,
// capturing stderr only around that call. The lists are filled only when an object came back. With
// the default name, the old format's first diagnostic falls in dir/src.c, the source path handed
// to the reader.
ReadResult readBytes(const TempDir& dir, const std::string& bytes, const std::string& name = "src.c")
{
    std::string path = dir.file(name + ".err");
    writeFile(path, bytes);
    ReadResult result;
    testing::internal::CaptureStderr();
    result.input = readErrorFileAt(dir.file(name), path);
    result.errors = testing::internal::GetCapturedStderr();
    if (result.input.isSet()) {
        result.diagnostics.assign(result.input->diagnosticsBegin(), result.input->diagnosticsEnd());
        result.records.assign(result.input->suppressionRecordsBegin(), result.input->suppressionRecordsEnd());
    }
    return result;
}

// The parameter's text form, in which a string list reads as "List={a,b}".
std::string textOf(const M_Diagnostic& diagnostic, int i)
{
    return diagnostic.param(i)->text();
}

// Printed when the bytes run out inside a record: the errno is 0.
const std::string kCutShort =
    "caught a R_ReadingException in getNextMessage().\n"
    "  reason: Problems reading binary file. errno (0): Success\n";
// Printed for impossible indices, cycles and nesting that is too deep: the errno is EBADMSG. The
// text is built at run time because strerror's wording comes from the C library.
const std::string kMalformed =
    std::string("caught a R_ReadingException in getNextMessage().\n"
                "  reason: Problems reading binary file. errno (")
    + std::to_string(EBADMSG) + "): " + std::strerror(EBADMSG) + "\n";

// Checks every part of taggedRecords after any tagged header: three diagnostics and one
// suppression record, with the index sharing that the fixture's comments describe.
void expectTaggedRecords(const ReadResult& result)
{
    ASSERT_TRUE(result.input.isSet()) << result.errors;
    EXPECT_EQ(result.errors, "");
    ASSERT_EQ(result.diagnostics.size(), 3u);
    ASSERT_EQ(result.records.size(), 1u);

    const M_Diagnostic& first = *result.diagnostics[0];
    const U_LocationHandle& location = first.location;
    ASSERT_TRUE(location.isSet());
    EXPECT_EQ(locationFilename(location).fullPath(), "/m.c");
    EXPECT_EQ(locationFilename(location).givenPath(), "m.c");
    EXPECT_EQ(locationLine(location), 10u);
    EXPECT_EQ(locationColumn(location), 2u);

    ASSERT_TRUE(locationHasInclLoc(location));
    U_LocationHandle inclLoc = locationInclLoc(location);
    EXPECT_EQ(locationFilename(inclLoc).fullPath(), "/i.h");
    EXPECT_EQ(locationLine(inclLoc), 3u);
    EXPECT_EQ(locationColumn(inclLoc), 0u);

    ASSERT_TRUE(locationHasMacroHist(location));
    U_RefPtr<U_MacroHistory> step = locationMacroHist(location);
    EXPECT_STREQ(step->identifier(), "MAC");
    EXPECT_EQ(locationLine(step->location()), 10u);
    EXPECT_EQ(locationColumn(step->location()), 5u);
    // The file index 0 was reused: the same file as the outer location.
    EXPECT_TRUE(locationFilename(step->location()) == locationFilename(location));
    ASSERT_TRUE(step->parent().isSet());
    step = step->parent();
    EXPECT_STREQ(step->identifier(), "M2");
    // A known location index gives the very same object.
    EXPECT_EQ(step->location().get(), inclLoc.get());
    EXPECT_FALSE(step->parent().isSet());

    ASSERT_TRUE(locationHasHLLoc(location));
    EXPECT_EQ(locationHLFilename(location).fullPath(), "/hl.c");
    EXPECT_EQ(locationHLLine(location), 99u);

    ASSERT_TRUE(locationHasInstFromLoc(location));
    EXPECT_EQ(locationLine(locationInstFromLoc(location)), 20u);
    EXPECT_EQ(locationInstFromName(location)->name(), "T<int>");
    EXPECT_EQ(locationInstFromName(location)->aliasKindName(), "T<int>");

    ASSERT_TRUE(locationHasCalledFromLoc(location));
    U_LocationHandle calledFrom = locationCalledFromLoc(location);
    EXPECT_EQ(locationLine(calledFrom), 30u);

    // In the tagged format, flag word 3 sets hiddenByPragma and hiddenByUser but leaves hidden at
    // 0. The fourth flag word 5 reads back as 1.
    EXPECT_EQ(first.message, 1000);
    EXPECT_EQ(first.hiddenByPragma, 1);
    EXPECT_EQ(first.hiddenByUser, 1);
    EXPECT_EQ(first.hidden, 0);
    EXPECT_EQ(first.fourthFlag, 1);
    // The unknown parameter tag adds nothing.
    ASSERT_EQ(first.paramCount(), 4);
    EXPECT_EQ(textOf(first, 0), "p");
    // The two-element string list parameter turns into a single text.
    EXPECT_EQ(textOf(first, 1), "List={a,b}");
    auto* nested = dynamic_cast<const M_ParamMsgListType*>(first.param(2));
    ASSERT_NE(nested, nullptr);
    ASSERT_EQ(nested->diagnostics().size(), 1u);
    EXPECT_EQ(nested->diagnostics()[0]->message, 7);
    // The nested body refers to location 0 as known, so it shares the outer diagnostic's location
    // object.
    EXPECT_EQ(nested->diagnostics()[0]->location.get(), location.get());
    auto* empty = dynamic_cast<const M_ParamMsgListType*>(first.param(3));
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->diagnostics().empty());

    const M_Diagnostic& second = *result.diagnostics[1];
    EXPECT_EQ(second.message, 2);
    // Location 4 was defined inside the first diagnostic's called-from part, and the second
    // diagnostic refers to it as known.
    EXPECT_EQ(second.location.get(), calledFrom.get());
    EXPECT_EQ(second.hiddenByPragma, 0);
    EXPECT_EQ(second.hiddenByUser, 1);
    EXPECT_EQ(second.paramCount(), 0);

    // After the block start, index 0 names another file and location.
    const M_Diagnostic& third = *result.diagnostics[2];
    EXPECT_EQ(third.message, 3);
    EXPECT_EQ(locationFilename(third.location).fullPath(), "/other.c");
    EXPECT_EQ(locationLine(third.location), 1u);
    EXPECT_FALSE(locationHasInclLoc(third.location));

    const M_SuppressionRecord& record = *result.records[0];
    EXPECT_EQ(record.kind(), 1u);
    // The record's location and its covered location are both index 0 of the second block, known
    // by then, so both are the third diagnostic's location.
    EXPECT_EQ(record.location().get(), third.location.get());
    EXPECT_EQ(record.coveredLocation().get(), third.location.get());
    EXPECT_EQ(record.tag(), "t");
    EXPECT_TRUE(record.messages().empty());
    ASSERT_TRUE(record.coveredEndLocation().isSet());
    EXPECT_EQ(locationFilename(record.coveredEndLocation()).fullPath(), "/other.c");
    EXPECT_EQ(locationLine(record.coveredEndLocation()), 2u);
}

} // namespace

// A format version's test name: its number in hex ("Version8100").
std::string versionName(const testing::TestParamInfo<std::uint32_t>& info)
{
    // %X writes uppercase hex without a prefix. Twenty-four bytes hold "Version", the eight digits
    // of any 32-bit value and the NUL.
    char name[24];
    std::snprintf(name, sizeof name, "Version%X", static_cast<unsigned>(info.param));
    return name;
}

class TaggedVersionTest : public testing::TestWithParam<std::uint32_t> {};

TEST_P(TaggedVersionTest, ReadsEveryPartOfTheFormat)
{
    TempDir dir;
    // The same tagged fixture is read under every tagged version id.
    ReadResult result = readBytes(dir, header(GetParam()) + taggedRecords());
    expectTaggedRecords(result);
    EXPECT_EQ(result.input->version(), GetParam());
    // The object keeps the version id from the header and reports format 3 for every tagged
    // version.
    EXPECT_EQ(result.input->format(), 3u);
}

// The five version ids read as the tagged format. Any id outside the tagged and old lists is
// rejected as an unknown format.
INSTANTIATE_TEST_SUITE_P(Versions, TaggedVersionTest,
                         testing::Values(0x8100u, 0x8200u, 0x9100u, 0x9200u, 0x9300u), versionName);

class OldVersionTest : public testing::TestWithParam<std::uint32_t> {};

TEST_P(OldVersionTest, ReadsTheUntaggedRecords)
{
    TempDir dir;
    ReadResult result = readBytes(dir, header(GetParam()) + oldRecords());
    ASSERT_TRUE(result.input.isSet()) << result.errors;
    EXPECT_EQ(result.errors, "");
    // Old versions report format 2 and never give suppression records.
    EXPECT_EQ(result.input->format(), 2u);
    ASSERT_EQ(result.diagnostics.size(), 3u);
    EXPECT_TRUE(result.records.empty());
    // The old records name no source file, so their first location lies in the path handed to the
    // reader.
    std::string mainFile = dir.file("src.c");

    const M_Diagnostic& first = *result.diagnostics[0];
    EXPECT_EQ(first.message, 1000);
    EXPECT_EQ(locationFilename(first.location).fullPath(), mainFile);
    EXPECT_EQ(locationLine(first.location), 5u);
    EXPECT_EQ(locationColumn(first.location), 3u);
    // An include line of ff ff ff ff gives no included-from location.
    EXPECT_FALSE(locationHasInclLoc(first.location));
    ASSERT_EQ(first.paramCount(), 1);
    // "abc" is read with its trailing NUL stripped.
    EXPECT_EQ(textOf(first, 0), "abc");
    EXPECT_EQ(first.hidden, 0);

    // After the type-1 record the diagnostics belong to "/h.h"; the
    // included-from location names the source file.
    const M_Diagnostic& second = *result.diagnostics[1];
    EXPECT_EQ(second.message, 1001);
    EXPECT_EQ(locationFilename(second.location).fullPath(), "/h.h");
    EXPECT_EQ(locationLine(second.location), 12u);
    EXPECT_EQ(locationColumn(second.location), 4u);
    ASSERT_TRUE(locationHasInclLoc(second.location));
    U_LocationHandle inclLoc = locationInclLoc(second.location);
    EXPECT_EQ(locationFilename(inclLoc).fullPath(), mainFile);
    EXPECT_EQ(locationLine(inclLoc), 7u);
    // The included-from location has column 0, because the old record carries only the include
    // line.
    EXPECT_EQ(locationColumn(inclLoc), 0u);
    ASSERT_EQ(second.paramCount(), 2);
    // A zero length and a single NUL both give an empty text, yet each still counts as a
    // parameter.
    EXPECT_EQ(textOf(second, 0), "");
    EXPECT_EQ(textOf(second, 1), "");
    EXPECT_EQ(second.hiddenByPragma, 1);
    EXPECT_EQ(second.hiddenByUser, 1);
    EXPECT_EQ(second.hidden, 1);
    EXPECT_EQ(second.fourthFlag, 1);

    const M_Diagnostic& third = *result.diagnostics[2];
    EXPECT_EQ(third.message, 1002);
    EXPECT_EQ(locationFilename(third.location).fullPath(), "/h.h");
    // In the type-2 record, a single NUL gives no parameter at all.
    EXPECT_EQ(third.paramCount(), 0);
    EXPECT_EQ(third.hiddenByPragma, 0);
    EXPECT_EQ(third.hiddenByUser, 1);
    EXPECT_EQ(third.hidden, 1);
}

INSTANTIATE_TEST_SUITE_P(Versions, OldVersionTest, testing::Values(0x7700u, 0x7800u, 0x7900u), versionName);

TEST(FileReaderTest, AppendedBlockOfTheWorkedExample)
{
    TempDir dir;
    std::string block = appendedBlock();
    // Built field by field from the example's table, the block is 72 bytes.
    EXPECT_EQ(block.size(), 72u);
    // The block is read as a third block after the two in taggedRecords, so its indices start
    // over.
    ReadResult result = readBytes(dir, header(0x9300) + taggedRecords() + block);
    ASSERT_TRUE(result.input.isSet()) << result.errors;
    ASSERT_EQ(result.diagnostics.size(), 3u);
    ASSERT_EQ(result.records.size(), 2u);
    const M_SuppressionRecord& record = *result.records[1];
    EXPECT_EQ(record.kind(), 2u);
    EXPECT_EQ(locationFilename(record.location()).fullPath(), "/s.c");
    EXPECT_EQ(locationFilename(record.location()).givenPath(), "s.c");
    EXPECT_EQ(locationLine(record.location()), 12u);
    EXPECT_EQ(locationColumn(record.location()), 3u);
    EXPECT_EQ(record.tag(), "BLSup");
    ASSERT_EQ(record.messages().size(), 1u);
    EXPECT_EQ(record.messages()[0].first, "123");
    EXPECT_EQ(record.messages()[0].second, "123");
    // The covered location refers to index 0 as known, so it is the record's own location object.
    EXPECT_EQ(record.coveredLocation().get(), record.location().get());
    EXPECT_FALSE(record.coveredEndLocation().isSet());
    // The block's location 0 is not the earlier block's location 0.
    EXPECT_NE(record.location().get(), result.records[0]->location().get());
}

TEST(FileReaderTest, FilesWithoutRecords)
{
    TempDir dir;
    // Fewer than four bytes give an empty object, as does a full header with nothing after it, in
    // either format. A full first word with a cut second word is rejected instead
    // (SecondHeaderWordCutShort).
    for (const char* bytes : {"", "00", "00 93", "00 93 00", "00 93 00 00 00 00 00 00", "00 77 00 00 00 00 00 00"}) {
        ReadResult result = readBytes(dir, hexBytes(bytes));
        ASSERT_TRUE(result.input.isSet()) << bytes;
        EXPECT_EQ(result.errors, "") << bytes;
        EXPECT_TRUE(result.diagnostics.empty()) << bytes;
        EXPECT_TRUE(result.records.empty()) << bytes;
    }
}

TEST(FileReaderTest, MissingFileGivesNothingAndPrintsNothing)
{
    TempDir dir;
    testing::internal::CaptureStderr();
    // A missing file gives no object and prints nothing, just as if there were nothing to report.
    U_RefPtr<M_InputTarn> input = readErrorFileAt(dir.file("a.c"), dir.file("missing.err"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(input.isSet());
}

// A process short of descriptors cannot tell whether the file is there: the
// reader raises, naming the file, instead of giving "no diagnostics"; it
// prints nothing else and keeps nothing open.
TEST(FileReaderTest, AShortageOfDescriptorsRaisesInsteadOfGivingNothing)
{
    // The sanitizers need descriptors of their own, so a forced shortage cannot be set up under
    // them.
    if (testsupport::sanitizersNeedDescriptors)
        GTEST_SKIP() << "the sanitizers need descriptors of their own";
    TempDir dir;
    writeFile(dir.file("a.c.err"), header(0x9300) + appendedBlock());
    // The existing file and the missing one must both raise, because under the shortage the reader
    // cannot tell them apart.
    for (const char* name : {"a.c", "missing.c"}) {
        SCOPED_TRACE(name);
        // The number of open descriptors before the read, so that the test can check the read
        // leaves none open.
        const int before = testsupport::DescriptorLimit::openDescriptors();
        testing::internal::CaptureStderr();
        // shortageText runs the read under a descriptor shortage and returns the text of the
        // U_ResourceShortage it raises.
        const std::string text =
            testsupport::shortageText<U_ResourceShortage>(0, [&] { readErrorFile(dir.file(name), dir.path()); });
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(text, "Cannot open '" + dir.file(name) + ".err': Too many open files - nothing was stored.");
        EXPECT_EQ(testsupport::DescriptorLimit::openDescriptors(), before);
    }
}

TEST(FileReaderTest, ReadErrorFileFindsTheFileInTheOutputDirectory)
{
    TempDir dir;
    writeFile(dir.file("a.c.err"), header(0x9300) + appendedBlock());
    // Only the source's base name is used: "some/where/a.c" finds a.c.err directly in the output
    // directory.
    U_RefPtr<M_InputTarn> input = readErrorFile("some/where/a.c", dir.path());
    ASSERT_TRUE(input.isSet());
    // The appended block holds exactly one suppression record.
    EXPECT_EQ(input->suppressionRecordsEnd() - input->suppressionRecordsBegin(), 1);
}

// One row per rejection of the format's table, and the guards against
// untrusted contents: every one gives no object at all.
struct Rejection {
    const char* name;
    std::string bytes;
    std::string errors;
};

class RejectionTest : public testing::TestWithParam<Rejection> {};

// Each row must give no object and print exactly its listed text. An empty text means the
// rejection prints nothing.
TEST_P(RejectionTest, GivesNoObject)
{
    TempDir dir;
    ReadResult result = readBytes(dir, GetParam().bytes);
    EXPECT_FALSE(result.input.isSet());
    EXPECT_EQ(result.errors, GetParam().errors);
}

namespace {

// The records after a header of version 0x9300, the newest tagged version.
std::string tagged(const std::string& records)
{
    return header(0x9300) + hexBytes(records);
}

// The records after a header of version 0x7800, an old-format version.
std::string old(const std::string& records)
{
    return header(0x7800) + hexBytes(records);
}

// A location definition chain: location i (new) has location i + 1 as its
// included-from location, `levels` deep.
std::string nestedIncludes(int levels)
{
    std::string bytes = header(0x9300) + hexBytes("02");
    for (int i = 0; i < levels; ++i) {
        bytes += u32(static_cast<std::uint32_t>(i));
        bytes += i == 0 ? u32(0) + text("/f") + text("f") : u32(0);
        // Context byte 01 says that an included-from location follows, except at the last level.
        // That gives a chain exactly levels long, counting the outer location.
        bytes += u32(1) + u32(0) + hexBytes(i + 1 < levels ? "01" : "00");
    }
    // Message 1 with no flags, a zero fourth flag and no parameters closes the diagnostic.
    bytes += u32(1) + u32(0) + u32(0) + u32(0);
    return bytes;
}

// Diagnostics nested in message lists, `levels` deep.
std::string nestedMessageLists(int levels)
{
    std::string bytes = header(0x9300) + hexBytes("02") + u32(0) + u32(0) + text("/f") + text("f") + u32(1)
                        + u32(0) + hexBytes("00");
    // Each level opens a diagnostic of message 1 whose one parameter, tag 04, is a message list of
    // one body at known location 0. The body's fields continue in the next level.
    for (int i = 0; i < levels; ++i) bytes += u32(1) + u32(0) + u32(0) + u32(1) + hexBytes("04") + u32(1) + u32(0);
    // The innermost diagnostic has no parameters.
    bytes += u32(1) + u32(0) + u32(0) + u32(0);
    return bytes;
}

} // namespace

// A failure while reading a record prints the getNextMessage text: kCutShort when bytes run out,
// kMalformed for impossible indices, cycles and nesting depths. A bad header prints the format id
// in hex, so a block start with no header shows up as id 1. An unknown tag, an unknown old type, a
// non-zero list marker or a cut second header word give no object and print nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, RejectionTest,
    testing::Values(
        Rejection{"AppendedBlockWithoutHeader", hexBytes("01 00 00 00 00 04 02"),
                  "Unknown error file format: id=1\n"},
        Rejection{"UnknownVersion", hexBytes("ef be ad de 00 00 00 00"), "Unknown error file format: id=deadbeef\n"},
        Rejection{"SecondHeaderWordCutShort", hexBytes("00 93 00 00 00 00"), ""},
        Rejection{"RecordCutShort", tagged("02 00 00 00"), kCutShort},
        Rejection{"TextRunsPastTheEnd", tagged("04 02 00 00 00 00 00 00 00 00 05 00 00 00 2f 73"), kCutShort},
        Rejection{"UnknownRecordTag", tagged("03"), ""},
        Rejection{"UnknownOldRecordType", old("04 00 00 00"), ""},
        Rejection{"OldListMarkerNotZero",
                  old("03 00 00 00 01 00 00 00 ff ff ff ff 00 00 00 00 01 00 00 00 00 00 00 00 00 00 00 00"
                      "00 00 00 00 01 00 00 00"),
                  ""},
        Rejection{"OldFileNameRecordLast", old("01 00 00 00 02 00 00 00 2f 78"), kCutShort},
        Rejection{"NegativeTextLength", tagged("04 02 00 00 00 00 00 00 00 00 ff ff ff ff"), kCutShort},
        Rejection{"HugeTextLengthInATinyFile", tagged("04 02 00 00 00 00 00 00 00 00 ff ff ff 7f 2f"), kCutShort},
        Rejection{"NegativeParameterCount",
                  tagged("02 00 00 00 00 00 00 00 00 01 00 00 00 2f 01 00 00 00 2f 01 00 00 00 00 00 00 00 00"
                         "01 00 00 00 00 00 00 00 00 00 00 00 ff ff ff ff"),
                  kCutShort},
        Rejection{"ParameterCountBeyondTheFile",
                  tagged("02 00 00 00 00 00 00 00 00 01 00 00 00 2f 01 00 00 00 2f 01 00 00 00 00 00 00 00 00"
                         "01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 10 01"),
                  kCutShort},
        Rejection{"TextListBeyondTheFile",
                  tagged("02 00 00 00 00 00 00 00 00 01 00 00 00 2f 01 00 00 00 2f 01 00 00 00 00 00 00 00 00"
                         "01 00 00 00 00 00 00 00 00 00 00 00 01 00 00 00 02 ff ff ff 0f"),
                  kCutShort},
        Rejection{"MessageListBeyondTheFile",
                  tagged("02 00 00 00 00 00 00 00 00 01 00 00 00 2f 01 00 00 00 2f 01 00 00 00 00 00 00 00 00"
                         "01 00 00 00 00 00 00 00 00 00 00 00 01 00 00 00 04 ff ff ff 0f"),
                  kCutShort},
        Rejection{"MessagePairsBeyondTheFile",
                  tagged("04 02 00 00 00 00 00 00 00 00 01 00 00 00 2f 01 00 00 00 2f 01 00 00 00 00 00 00 00 00"
                         "00 00 00 00 ff ff ff ff"),
                  kCutShort},
        Rejection{"LocationIndexOf2To31", tagged("04 02 00 00 00 80"), kMalformed},
        Rejection{"FileIndexOf2To31", tagged("04 02 00 00 00 00 ff ff ff ff"), kMalformed},
        Rejection{"LocationIndexFarAhead",
                  tagged("04 02 ff ff ff 0f 00 00 00 00 01 00 00 00 2f 01 00 00 00 2f 01 00 00 00 00 00 00 00 00"),
                  kMalformed},
        Rejection{"LocationThatHoldsItself",
                  tagged("04 02 00 00 00 00 00 00 00 00 01 00 00 00 2f 01 00 00 00 2f 01 00 00 00 00 00 00 00 01"
                         "00 00 00 00"),
                  kMalformed},
        Rejection{"LocationThatHoldsItselfThroughALowerIndex",
                  tagged("04 02 01 00 00 00 00 00 00 00 01 00 00 00 2f 01 00 00 00 2f 01 00 00 00 00 00 00 00 01"
                         "00 00 00 00 00 00 00 00 02 00 00 00 00 00 00 00 01"  // included from new location 0 ...
                         "01 00 00 00"),                                         // ... included from location 1
                  kMalformed},
        Rejection{"LocationThatHoldsItselfAfterAHigherIndex",
                  tagged("04 02 00 00 00 00 00 00 00 00 01 00 00 00 2f 01 00 00 00 2f 01 00 00 00 00 00 00 00 11"
                         "02 00 00 00 00 00 00 00 02 00 00 00 00 00 00 00 00"  // included from new location 2
                         "00 00 00 00"),                                         // called from location 0
                  kMalformed},
        Rejection{"IdentifierIndexOfExactly2To31",
                  tagged("02 00 00 00 00 00 00 00 00 01 00 00 00 2f 01 00 00 00 2f 01 00 00 00 00 00 00 00 04"
                         "01 00 00 00 00 00 00 00 02 00 00 00 00 00 00 00 00"  // macro history: location 1, new
                         "00 00 00 80 01 00 00 00 4d 00"                         // identifier 0x80000000, "M"
                         "05 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"),     // message 5, no parameters
                  kMalformed},
        Rejection{"FileIndexOfExactly2To31",
                  tagged("04 02 00 00 00 00 00 00 00 80 01 00 00 00 2f 01 00 00 00 2f"  // file 0x80000000
                         "01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 04 00 00 00 00 00"),
                  kMalformed},
        Rejection{"IncludesNestedTooDeep", nestedIncludes(static_cast<int>(maxLocationContextDepth) + 1),
                  kMalformed},
        Rejection{"MessageListsNestedTooDeep", nestedMessageLists(maxMessageListNesting + 1), kMalformed}),
    [](const testing::TestParamInfo<Rejection>& info) { return std::string(info.param.name); });

TEST(FileReaderTest, NestingUpToTheLimitsIsRead)
{
    TempDir dir;
    // Exactly at the limit is accepted. The depth counts the outer location, so
    // maxLocationContextDepth levels make a chain of that many locations.
    ReadResult includes = readBytes(dir, nestedIncludes(static_cast<int>(maxLocationContextDepth)));
    ASSERT_TRUE(includes.input.isSet()) << includes.errors;
    ASSERT_EQ(includes.diagnostics.size(), 1u);
    int depth = 1;
    for (U_LocationHandle at = includes.diagnostics[0]->location; locationHasInclLoc(at); at = locationInclLoc(at))
        ++depth;
    EXPECT_EQ(depth, static_cast<int>(maxLocationContextDepth));

    ReadResult lists = readBytes(dir, nestedMessageLists(maxMessageListNesting));
    // Message lists nested exactly maxMessageListNesting deep are accepted.
    ASSERT_TRUE(lists.input.isSet()) << lists.errors;
}

TEST(FileReaderTest, LongChainsThroughKnownIndicesStayBounded)
{
    // Every location is defined with the previous one (already known) as its
    // called-from location: no nesting in the file, but a chain as long as
    // the number of definitions. Beyond the limit the file is rejected.
    TempDir dir;
    auto chain = [](std::uint32_t length) {
        // The first diagnostic defines location 0 in file 0 "/f".
        std::string bytes = header(0x9300) + hexBytes("02") + u32(0) + u32(0) + text("/f") + text("f") + u32(1)
                            + u32(0) + hexBytes("00") + u32(1) + u32(0) + u32(0) + u32(0);
        // Diagnostic i defines location i as new, in known file 0, at line i + 1, with only the
        // called-from part (10). That part refers to location i - 1, already known, so each
        // definition makes the chain one longer without any nesting in the bytes.
        for (std::uint32_t i = 1; i < length; ++i)
            bytes += hexBytes("02") + u32(i) + u32(0) + u32(i + 1) + u32(0) + hexBytes("10") + u32(i - 1) + u32(1)
                     + u32(0) + u32(0) + u32(0);
        return bytes;
    };
    ReadResult accepted = readBytes(dir, chain(maxLocationContextDepth));
    ASSERT_TRUE(accepted.input.isSet()) << accepted.errors;
    // The chain gives one diagnostic per definition.
    EXPECT_EQ(accepted.diagnostics.size(), maxLocationContextDepth);
    ReadResult rejected = readBytes(dir, chain(maxLocationContextDepth + 1));
    EXPECT_FALSE(rejected.input.isSet());
    EXPECT_EQ(rejected.errors, kMalformed);
}

TEST(FileReaderTest, CutInsideTheFifthDiagnosticDiscardsTheFourBefore)
{
    TempDir dir;
    // One diagnostic defines location 0 and file 0. Each of the four after it refers to location 0
    // as known, with message 2, no flags and no parameters.
    std::string bytes = header(0x9300) + hexBytes("02") + u32(0) + u32(0) + text("/f") + text("f") + u32(1) + u32(0)
                        + hexBytes("00") + u32(1) + u32(0) + u32(0) + u32(0);
    for (int i = 0; i < 4; ++i) bytes += hexBytes("02") + u32(0) + u32(2) + u32(0) + u32(0) + u32(0);
    ReadResult whole = readBytes(dir, bytes);
    ASSERT_TRUE(whole.input.isSet());
    EXPECT_EQ(whole.diagnostics.size(), 5u);
    // Cutting the last three bytes leaves the fifth diagnostic's parameter count incomplete. The
    // whole file is then rejected, and nothing of the four diagnostics already read is kept.
    ReadResult cut = readBytes(dir, bytes.substr(0, bytes.size() - 3));
    EXPECT_FALSE(cut.input.isSet());
    EXPECT_EQ(cut.errors, kCutShort);
}

TEST(FileReaderTest, BlockStartsAndUnknownContextBits)
{
    TempDir dir;
    // A negative skip count skips nothing; bits 32, 64 and 128 are ignored.
    std::string bytes = tagged("01 ff ff ff ff 01 00 00 00 00 01 02 00 00 00 11 22"
                               "02 00 00 00 00 00 00 00 00 01 00 00 00 2f 01 00 00 00 2f 05 00 00 00 06 00 00 00 e0"
                               "09 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
    ReadResult result = readBytes(dir, bytes);
    ASSERT_TRUE(result.input.isSet()) << result.errors;
    ASSERT_EQ(result.diagnostics.size(), 1u);
    EXPECT_EQ(result.diagnostics[0]->message, 9);
    EXPECT_EQ(locationLine(result.diagnostics[0]->location), 5u);
    EXPECT_FALSE(locationHasInclLoc(result.diagnostics[0]->location));
    // A block start that skips more than the file holds cuts the file short.
    ReadResult cut = readBytes(dir, tagged("01 10 00 00 00 aa"));
    EXPECT_FALSE(cut.input.isSet());
    EXPECT_EQ(cut.errors, kCutShort);
}

TEST(FileReaderTest, LongRunsOfOldFileNameRecords)
{
    TempDir dir;
    std::string bytes = header(0x7900);
    // Only the last record of the run counts: i = 19999 is odd, so the file is "/x.h".
    for (int i = 0; i < 20000; ++i) bytes += u32(1) + text(i % 2 ? "/x.h" : "/y.h");
    bytes += u32(0) + u32(1) + u32(0xFFFFFFFF) + u32(0) + u32(5) + text("");
    ReadResult result = readBytes(dir, bytes);
    ASSERT_TRUE(result.input.isSet()) << result.errors;
    ASSERT_EQ(result.diagnostics.size(), 1u);
    EXPECT_EQ(locationFilename(result.diagnostics[0]->location).fullPath(), "/x.h");
}

TEST(FileReaderTest, StripTrailingNul)
{
    EXPECT_EQ(stripTrailingNul(std::string("ab\0", 3)), "ab");
    // Only one trailing NUL is removed, so "ab" plus two NULs keeps one of them.
    EXPECT_EQ(stripTrailingNul(std::string("ab\0\0", 4)), std::string("ab\0", 3));
    EXPECT_EQ(stripTrailingNul("ab"), "ab");
    EXPECT_EQ(stripTrailingNul(""), "");
}

TEST(FileReaderTest, OldFileNameRecordsUseForwardSlashes)
{
    TempDir dir;
    // The 13 bytes include the trailing NUL, which is stripped. Backslashes become forward slashes
    // in both the full and the given path.
    std::string bytes = header(0x7700) + u32(1) + text(std::string("\\inc\\sub\\h.h\0", 13)) + u32(0) + u32(4)
                        + u32(0xFFFFFFFF) + u32(0) + u32(9) + text("");
    ReadResult result = readBytes(dir, bytes);
    ASSERT_TRUE(result.input.isSet()) << result.errors;
    ASSERT_EQ(result.diagnostics.size(), 1u);
    const U_Filename file = locationFilename(result.diagnostics[0]->location);
    EXPECT_EQ(file.fullPath(), "/inc/sub/h.h");
    EXPECT_EQ(file.givenPath(), "/inc/sub/h.h");
    // A column word of 0 reads back as column 1.
    EXPECT_EQ(locationColumn(result.diagnostics[0]->location), 1u);
}

TEST(FileReaderTest, FileNameIndexReusedByALaterDiagnostic)
{
    // The second diagnostic defines a new location in the file that the
    // first one defined: a bare file index, no texts.
    TempDir dir;
    ReadResult result = readBytes(dir, tagged(R"(
        02 00 00 00 00  00 00 00 00 02 00 00 00 2f 66 01 00 00 00 66  01 00 00 00 00 00 00 00 00
        01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00
        08 01 00 00 00  00 00 00 00  07 00 00 00 03 00 00 00 00
        02 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  11 11 00 00
    )"));
    ASSERT_TRUE(result.input.isSet()) << result.errors;
    ASSERT_EQ(result.diagnostics.size(), 2u);
    const U_LocationHandle& first = result.diagnostics[0]->location;
    const U_LocationHandle& second = result.diagnostics[1]->location;
    EXPECT_NE(first.get(), second.get());
    EXPECT_TRUE(locationFilename(first) == locationFilename(second));
    EXPECT_EQ(locationFilename(second).givenPath(), "f");
    EXPECT_EQ(locationLine(second), 7u);
    EXPECT_EQ(locationColumn(second), 3u);
    EXPECT_EQ(result.diagnostics[1]->message, 2);
}

TEST(FileReaderTest, DiagnosticsHandedOverAloneHoldTheirLocations)
{
    // Two diagnostics at one location. Once read, only the diagnostics hold
    // it (the reference tables are let go), and the caller that takes the
    // diagnostics over holds all there is.
    TempDir dir;
    ReadResult result = readBytes(dir, tagged(R"(
        02 00 00 00 00  00 00 00 00 02 00 00 00 2f 66 01 00 00 00 66  01 00 00 00 00 00 00 00 00
        01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00
        02 00 00 00 00  05 00 00 00 00 00 00 00 00 00 00 00  01 00 00 00  01 04 00 00 00 61 62 63 64
    )"));
    ASSERT_TRUE(result.input.isSet()) << result.errors;
    // The copies in result are dropped first, so that only the object and then the taken list hold
    // the diagnostics.
    result.diagnostics.clear();
    // takeDiagnostics hands the list over and leaves the object with none.
    M_InputTarn::DiagnosticList taken = result.input->takeDiagnostics();
    EXPECT_EQ(result.input->diagnosticsBegin(), result.input->diagnosticsEnd());
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0]->location.get(), taken[1]->location.get());
    // The shared location is held only by the two diagnostics, one reference each: the reader's
    // tables no longer hold it.
    EXPECT_EQ(taken[0]->location->refCount(), 2u);
    EXPECT_EQ(taken[0]->refCount(), 1u);
    EXPECT_EQ(textOf(*taken[1], 0), "abcd");
    // Dropping one diagnostic leaves the location with its other holder only.
    taken[0].reset();
    EXPECT_EQ(taken[1]->location->refCount(), 1u);
    EXPECT_EQ(taken[1]->message, 5);
}

TEST(FileReaderTest, NestedDefinitionWithALowerIndex)
{
    // One diagnostic at /m.c line 1, included from /m.c line 2: the outer
    // location carries index 1, its included-from part is a new definition
    // of index 0.
    TempDir dir;
    ReadResult result = readBytes(dir, hexBytes(R"(
        00 93 00 00 00 00 00 00 02 01 00 00 00 00 00 00 00 04 00 00 00 2f 6d 2e 63 03 00 00 00 6d 2e 63
        01 00 00 00 00 00 00 00 01 00 00 00 00 00 00 00 00 02 00 00 00 00 00 00 00 00 05 00 00 00 00 00
        00 00 00 00 00 00 00 00 00 00
    )"));
    ASSERT_TRUE(result.input.isSet()) << result.errors;
    EXPECT_EQ(result.errors, "");
    ASSERT_EQ(result.diagnostics.size(), 1u);
    const U_LocationHandle& location = result.diagnostics[0]->location;
    EXPECT_EQ(locationFilename(location).fullPath(), "/m.c");
    EXPECT_EQ(locationLine(location), 1u);
    ASSERT_TRUE(locationHasInclLoc(location));
    EXPECT_EQ(locationLine(locationInclLoc(location)), 2u);
    EXPECT_EQ(result.diagnostics[0]->message, 5);
}

// A location of index 1 whose one nested location is a new definition of
// index 0, for each context part that holds a location; a second diagnostic
// then refers to both indices.
struct LowerIndexPart {
    const char* name;
    // The context byte that selects the one part under test.
    std::string bits;
    std::string part;  // the bytes of the context part after the bits
    // Takes the nested location out of the outer one through the part under test.
    U_LocationHandle (*nested)(const U_LocationHandle&);
};

// Lets gtest name each case by its part instead of printing the structure's bytes.
void PrintTo(const LowerIndexPart& part, std::ostream* out)
{
    *out << part.name;
}

class LowerIndexPartTest : public testing::TestWithParam<LowerIndexPart> {};

TEST_P(LowerIndexPartTest, IsReadAndStoredAtItsIndex)
{
    const std::string innerDefinition = u32(0) + u32(0) + u32(2) + u32(0) + hexBytes("00");  // loc 0, file 0, line 2
    // The outer location 1 defines file 0 "/m.c" before its context, so the nested definition can
    // refer to that file as known. The two diagnostics after message 5 refer to locations 0 and 1
    // as known.
    std::string bytes = header(0x9300) + hexBytes("02") + u32(1) + u32(0) + text("/m.c") + text("m.c") + u32(1)
                        + u32(0) + hexBytes(GetParam().bits) + innerDefinition + GetParam().part
                        + u32(5) + u32(0) + u32(0) + u32(0)
                        + hexBytes("02") + u32(0) + u32(6) + u32(0) + u32(0) + u32(0)   // location 0, known
                        + hexBytes("02") + u32(1) + u32(7) + u32(0) + u32(0) + u32(0);  // location 1, known
    TempDir dir;
    ReadResult result = readBytes(dir, bytes);
    ASSERT_TRUE(result.input.isSet()) << result.errors;
    ASSERT_EQ(result.diagnostics.size(), 3u);
    const U_LocationHandle& outer = result.diagnostics[0]->location;
    EXPECT_EQ(locationLine(outer), 1u);
    U_LocationHandle nested = GetParam().nested(outer);
    ASSERT_TRUE(nested.isSet());
    EXPECT_EQ(locationLine(nested), 2u);
    // The nested definition is stored at its own index 0, so a later reference to 0 finds that
    // same object.
    EXPECT_EQ(result.diagnostics[1]->location.get(), nested.get());
    EXPECT_EQ(result.diagnostics[2]->location.get(), outer.get());
}

INSTANTIATE_TEST_SUITE_P(
    Parts, LowerIndexPartTest,
    testing::Values(
        LowerIndexPart{"IncludedFrom", "01", "",
                       [](const U_LocationHandle& l) { return locationInclLoc(l); }},
        LowerIndexPart{"MacroHistory", "04", u32(0) + text("M") + hexBytes("00"),
                       [](const U_LocationHandle& l) { return locationMacroHist(l)->location(); }},
        LowerIndexPart{"InstantiatedFrom", "02", text("T<int>"),
                       [](const U_LocationHandle& l) { return locationInstFromLoc(l); }},
        LowerIndexPart{"CalledFrom", "10", "",
                       [](const U_LocationHandle& l) { return locationCalledFromLoc(l); }}),
    [](const testing::TestParamInfo<LowerIndexPart>& info) { return std::string(info.param.name); });

TEST(FileReaderTest, DescendingChainOfIncludes)
{
    // Location 2 included from new location 1, included from new location 0.
    TempDir dir;
    ReadResult result = readBytes(dir, header(0x9300) + hexBytes("02") + u32(2) + u32(0) + text("/f") + text("f")
                                           + u32(3) + u32(0) + hexBytes("01") + u32(1) + u32(0) + u32(2) + u32(0)
                                           + hexBytes("01") + u32(0) + u32(0) + u32(1) + u32(0) + hexBytes("00")
                                           + u32(9) + u32(0) + u32(0) + u32(0));
    ASSERT_TRUE(result.input.isSet()) << result.errors;
    ASSERT_EQ(result.diagnostics.size(), 1u);
    U_LocationHandle at = result.diagnostics[0]->location;
    for (std::uint32_t line = 3; line >= 1; --line) {
        ASSERT_TRUE(at.isSet());
        EXPECT_EQ(locationLine(at), line);
        at = locationHasInclLoc(at) ? locationInclLoc(at) : U_LocationHandle();
    }
    EXPECT_FALSE(at.isSet());
}

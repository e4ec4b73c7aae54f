// The suppression maker, the suppression collector's ordering and flat
// list, path variables, and the XML suppression file.

#include "driver/suppress/PathVariables.h"
#include "driver/suppress/SupGen.h"
#include "driver/suppress/SupHandler.h"
#include "diagnostics/M_OutputRecords.h"
#include "tests/platform/temp_dir_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include <sstream>
#include <string>
#include <vector>

namespace {

U_Filename fileOf(const std::string& path)
{
    return U_Filename(path, path);
}

// Each call creates a new location, so two diagnostics built here never share a location object;
// tests that need one shared or nested location build it themselves with createLocation.
U_RefPtr<M_Diagnostic> diagnostic(std::int32_t message, const std::string& path, std::uint32_t line,
                                  std::uint32_t column)
{
    return U_RefPtr<M_Diagnostic>(new M_Diagnostic(message, createLocation(fileOf(path), line, column)));
}

// The collector's map flattened: "file|id|line column tag enabled".
std::vector<std::string> flatten(const SupHandler& handler)
{
    // Rows come out in the collector's own map order, so comparing whole vectors checks the
    // ordering as well as the contents. Line and column print as signed numbers: a line given as
    // 0xFFFFFFFF shows as -1.
    std::vector<std::string> rows;
    for (const auto& [file, messages] : handler.files())
        for (const auto& [id, locations] : messages)
            for (const SupLoc& location : locations)
                rows.push_back(file + "|" + id + "|" + std::to_string(location.line) + " " +
                               std::to_string(location.column) + " " + std::string(location.tag.text()) + " " +
                               (location.enabled ? "1" : "0"));
    return rows;
}

// fromDiagnostic keeps the diagnostic's location object itself (checked by pointer), writes the
// message number as text in both halves of the pair, and leaves no covered end location.
TEST(SupGen, RecordOfADiagnostic)
{
    const U_RefPtr<M_Diagnostic> d = diagnostic(1234, "/sg/a.c", 7, 3);
    const U_RefPtr<M_SuppressionRecord> record = SupGen::fromDiagnostic(d);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->kind(), 2u);
    EXPECT_EQ(record->tag(), "BLSup");
    EXPECT_EQ(record->messages(), (M_MessagePairs{{"1234", "1234"}}));
    EXPECT_EQ(record->location().get(), d->location.get());
    EXPECT_EQ(record->coveredLocation().get(), d->location.get());
    EXPECT_FALSE(record->coveredEndLocation());

    // makeRecord takes the tag and kind as given; a negative message number such as -5 is written
    // as "-5".
    const U_RefPtr<M_SuppressionRecord> tagged = SupGen::makeRecord(diagnostic(-5, "/sg/a.c", 1, 0), "T", 9);
    EXPECT_EQ(tagged->kind(), 9u);
    EXPECT_EQ(tagged->tag(), "T");
    EXPECT_EQ(tagged->messages(), (M_MessagePairs{{"-5", "-5"}}));
    // Giving only a tag leaves the kind that fromDiagnostic uses.
    EXPECT_EQ(SupGen::fromDiagnosticWithTag(d, "X")->kind(), 2u);

    // A null diagnostic gives a null record from both makers rather than a record without a
    // location.
    EXPECT_FALSE(SupGen::fromDiagnostic(U_RefPtr<M_Diagnostic>()));
    EXPECT_FALSE(SupGen::makeRecord(U_RefPtr<M_Diagnostic>(), "T", 2));
}

// TempDirTest supplies the root directory that the written files go into.
class SupGenWriting : public TempDirTest {};

// The write-back stages each diagnostic's record without making it: the
// bytes must be those of the record SupGen makes, location numbering
// included (a location met again, or nested, is written as its number).
TEST_F(SupGenWriting, TheRecordOfADiagnosticWrittenWithoutMakingItHasTheRecordsBytes)
{
    // The header location is reached twice here: once through an include location and once
    // directly. This exercises both the location numbering that is written again and the nested
    // numbering.
    const U_LocationHandle header = createLocation(fileOf("/w/h.h"), 40, 2);
    const U_LocationHandle included = createLocationWithInclLoc(header, fileOf("/w/a.c"), 7, 3);
    const std::vector<U_RefPtr<M_Diagnostic>> diagnostics = {
        diagnostic(1234, "/w/a.c", 7, 3),
        U_RefPtr<M_Diagnostic>(new M_Diagnostic(-5, included)),
        U_RefPtr<M_Diagnostic>(new M_Diagnostic(0x7FFFFFFF, included)),  // the same location again
        U_RefPtr<M_Diagnostic>(new M_Diagnostic(9, header)),
    };
    // Writes all four diagnostics either through made records or directly, then returns the file's
    // raw bytes for comparison.
    const auto written = [&](const std::string& name, bool made) {
        const std::string path = root + "/" + name;
        {
            R_Writer writer(path);
            EXPECT_TRUE(writer.openForWrite());
            for (const U_RefPtr<M_Diagnostic>& d : diagnostics) {
                if (made)
                    writeSuppressionRecordBody(writer, SupGen::fromDiagnostic(d));
                else
                    SupGen::writeFromDiagnostic(writer, d);
            }
            EXPECT_TRUE(writer.close());
        }
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::string fromRecords = written("records", true);
    // This size check keeps the comparison from passing when both ways write nothing.
    EXPECT_GT(fromRecords.size(), 100u);
    EXPECT_EQ(written("direct", false), fromRecords);
}

TEST(SupGen, RecordOfAStoredSuppression)
{
    // The unsigned message number 0x80000000 is read as a signed 32-bit value, so it prints as
    // -2147483648. The covered location is the very location object that was made for the record.
    const U_RefPtr<M_SuppressionRecord> record = SupGen::fromStoredRecord("/sg/b.c", 12, 4, "Mine", 2, 0x80000000u);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->kind(), 2u);
    EXPECT_EQ(record->tag(), "Mine");
    EXPECT_EQ(record->messages(), (M_MessagePairs{{"-2147483648", "-2147483648"}}));
    EXPECT_EQ(locationFilename(record->location()).fullPath(), "/sg/b.c");
    EXPECT_EQ(locationLine(record->location()), 12u);
    EXPECT_EQ(locationColumn(record->location()), 4u);
    EXPECT_EQ(record->coveredLocation().get(), record->location().get());
}

// The keys are compared in this order. Files compare by bytes, so 'Z' (0x5A) comes before 'a'
// (0x61). Message ids compare as text, so "100" < "7" < "99". Lines and columns compare as signed
// numbers, so -1 comes first. Tags compare by text, so "ABC" comes before "BLSup". An exact repeat
// of every key collapses into one location.
TEST(SupHandler, OrdersByFileBytesMessageTextLineColumnTag)
{
    SupHandler handler;
    const std::vector<U_RefPtr<M_SuppressionRecord>> records = {
        SupGen::fromDiagnostic(diagnostic(99, "/ord/b.c", 5, 1)),
        SupGen::fromDiagnostic(diagnostic(100, "/ord/b.c", 5, 1)),
        SupGen::fromDiagnostic(diagnostic(7, "/ord/b.c", 9, 3)),
        SupGen::fromDiagnostic(diagnostic(7, "/ord/b.c", 9, 1)),
        SupGen::fromDiagnostic(diagnostic(7, "/ord/b.c", 9, 1)),         // same place: one location
        SupGen::fromDiagnosticWithTag(diagnostic(7, "/ord/b.c", 9, 1), "ABC"), // other tag: sorts first
        SupGen::fromDiagnostic(diagnostic(7, "/ord/b.c", 0xFFFFFFFFu, 0x80000000u)), // negative line
        SupGen::fromDiagnostic(diagnostic(7, "/ord/b.c", 2, 0xFFFFFFFFu)),
        SupGen::fromDiagnostic(diagnostic(1, "/ord/a.c", 1, 1)),
        SupGen::fromDiagnostic(diagnostic(1, "/ord/Z.c", 1, 1)), // 'Z' before 'a'
        SupGen::fromDiagnostic(diagnostic(1, "/ord/b.c", 1, 1)),
    };
    for (const auto& record : records)
        handler.addRecord(record, true);
    EXPECT_EQ(flatten(handler), (std::vector<std::string>{
                                    "/ord/Z.c|1|1 1 BLSup 1",
                                    "/ord/a.c|1|1 1 BLSup 1",
                                    "/ord/b.c|1|1 1 BLSup 1",
                                    "/ord/b.c|100|5 1 BLSup 1",
                                    "/ord/b.c|7|-1 -2147483648 BLSup 1",
                                    "/ord/b.c|7|2 -1 BLSup 1",
                                    "/ord/b.c|7|9 1 ABC 1",
                                    "/ord/b.c|7|9 1 BLSup 1",
                                    "/ord/b.c|7|9 3 BLSup 1",
                                    "/ord/b.c|99|5 1 BLSup 1",
                                }));
}

// Tags are shared copies made in the order they first come; locations still
// sort by the tags' texts, whatever that order was.
TEST(SupHandler, TagsOrderByTheirTextsNotByWhenTheyCame)
{
    // "tag-c" comes twice, so 12 records give 11 rows.
    SupHandler handler;
    const std::vector<std::string> tags = {"tag-q", "tag-c", "tag-x", "tag-a", "tag-m", "tag-c",
                                           "tag-z", "tag-b", "tag-k", "tag-e", "tag-w", "tag-d"};
    for (const std::string& tag : tags)
        handler.addRecord(SupGen::fromDiagnosticWithTag(diagnostic(7, "/tags/a.c", 3, 1), tag), true);
    std::vector<std::string> expected;
    for (const char* tag : {"tag-a", "tag-b", "tag-c", "tag-d", "tag-e", "tag-k", "tag-m", "tag-q", "tag-w",
                            "tag-x", "tag-z"})
        expected.push_back(std::string("/tags/a.c|7|3 1 ") + tag + " 1");
    EXPECT_EQ(flatten(handler), expected);
}

TEST(SupHandler, DiagnosticsFiledDirectlyAsTheirRecordsWouldBe)
{
    // There are eleven entries. The repeated (7, 9, 1) collapses, and the null diagnostic and the
    // one with an empty location add nothing, which leaves 8 rows either way.
    const std::vector<U_RefPtr<M_Diagnostic>> diagnostics = {
        diagnostic(99, "/dd/b.c", 5, 1),          diagnostic(100, "/dd/b.c", 5, 1),
        diagnostic(7, "/dd/b.c", 9, 3),           diagnostic(7, "/dd/b.c", 9, 1),
        diagnostic(7, "/dd/b.c", 9, 1),           diagnostic(-5, "/dd/a.c", 0xFFFFFFFFu, 0x80000000u),
        diagnostic(0x7FFFFFFF, "/dd/a.c", 1, 0), diagnostic(1, "/dd/Z.c", 1, 1),
        diagnostic(1, "/dd/b.c", 1, 1),           U_RefPtr<M_Diagnostic>(),
        U_RefPtr<M_Diagnostic>(new M_Diagnostic(4, U_LocationHandle())),
    };
    // Both flags are run, so the direct path is checked to carry the enabled flag exactly as
    // addRecord does.
    for (const bool enabled : {true, false}) {
        SupHandler byRecords;
        SupHandler direct;
        for (const U_RefPtr<M_Diagnostic>& d : diagnostics) {
            byRecords.addRecord(SupGen::fromDiagnostic(d), enabled);
            direct.addDiagnostic(d, enabled);
        }
        EXPECT_EQ(flatten(direct), flatten(byRecords));
        EXPECT_EQ(flatten(direct).size(), 8u);
    }
}

// Many diagnostics, the same places coming back far apart with the other
// enabled flag, records and a change of path variables between them: the
// direct filing keeps the first of equal locations, as the records do.
TEST(SupHandler, ManyDiagnosticsFiledDirectlyKeepTheFirstOfEqualLocations)
{
    SupHandler byRecords;
    SupHandler direct;
    for (int i = 0; i < 20000; ++i) {
        // Each place comes back every 1,050 diagnostics.
        const int f = (i / 7) % 3;
        // Messages cycle through -1, 100 and 101, and lines through 0 to 49. For example,
        // "$SUB/c.c|101|8" first comes at i = 308, where 308 % 3 = 2, 308 % 50 = 8 and (308 / 7) %
        // 3 = 2. Since 308 % 4 = 0, it comes enabled.
        const std::string path = f == 0 ? "/md/a.c" : f == 1 ? "/md/B.c" : "/md/sub/c.c";
        const U_RefPtr<M_Diagnostic> d =
            diagnostic(i % 3 == 0 ? -1 : 99 + i % 3, path, static_cast<std::uint32_t>(i % 50), 0);
        // Two diagnostics in each four are enabled, so a place met again can come with the
        // opposite flag, and the first flag must be kept.
        const bool enabled = i % 4 < 2;
        byRecords.addRecord(SupGen::fromDiagnostic(d), enabled);
        direct.addDiagnostic(d, enabled);
        // This tagged, disabled record is added to both collectors at the same point, in the
        // middle of the stream of diagnostics.
        if (i == 9000) {
            const U_RefPtr<M_SuppressionRecord> own =
                SupGen::fromDiagnosticWithTag(diagnostic(5, "/md/a.c", 3, 1), "Own");
            byRecords.addRecord(own, false);
            direct.addRecord(own, false);
        }
        // The variables change after most diagnostics are filed. The expected "$SUB" row shows
        // that names filed earlier are rendered with the new variable too.
        if (i == 15000) {
            byRecords.setFilenameReplacements({{"/md/sub", "SUB"}});
            direct.setFilenameReplacements({{"/md/sub", "SUB"}});
        }
    }
    const std::vector<std::string> expected = flatten(byRecords);
    EXPECT_EQ(flatten(direct), expected);
    // This key is unique: no diagnostic has message 5, column 1 or the tag "Own". So its row shows
    // the record's own disabled flag.
    EXPECT_NE(std::find(expected.begin(), expected.end(), "/md/a.c|5|3 1 Own 0"), expected.end());
    EXPECT_NE(std::find(expected.begin(), expected.end(), "$SUB/c.c|101|8 0 BLSup 1"), expected.end());
}

// The first filing wins: the later enabled copy of the same location does not turn the flag on.
TEST(SupHandler, FirstOfEqualLocationsKeepsItsEnabledFlag)
{
    SupHandler handler;
    handler.addRecord(SupGen::fromDiagnostic(diagnostic(3, "/en/a.c", 4, 2)), false);
    handler.addRecord(SupGen::fromDiagnostic(diagnostic(3, "/en/a.c", 4, 2)), true);
    EXPECT_EQ(flatten(handler), (std::vector<std::string>{"/en/a.c|3|4 2 BLSup 0"}));
}

// A record with no messages is filed under the id "-1". A record with messages but an empty
// covered location adds no row, even though its own location is set. A null record is ignored.
TEST(SupHandler, RecordsWithoutMessagesOrLocationOrRecord)
{
    SupHandler handler;
    const U_LocationHandle location = createLocation(fileOf("/nm/a.c"), 3, 1);
    handler.addRecord(U_RefPtr<M_SuppressionRecord>(
                          new M_SuppressionRecord(2, location, "BLSup", {}, location, U_LocationHandle())),
                      true);
    handler.addRecord(U_RefPtr<M_SuppressionRecord>(new M_SuppressionRecord(
                          2, location, "BLSup", {{"5", "6"}}, U_LocationHandle(), U_LocationHandle())),
                      true);
    handler.addRecord(U_RefPtr<M_SuppressionRecord>(), true);
    EXPECT_EQ(flatten(handler), (std::vector<std::string>{"/nm/a.c|-1|3 1 BLSup 1"}));
}

// File names match without regard to case, and every later spelling is filed under the first
// spelling met.
TEST(SupHandler, NamesThatDifferInCaseShareTheFirstSpelling)
{
    SupHandler handler;
    handler.addRecord(SupGen::fromDiagnostic(diagnostic(1, "/Case/Dir/x.c", 1, 1)), true);
    handler.addRecord(SupGen::fromDiagnostic(diagnostic(1, "/case/dir/X.C", 2, 1)), true);
    EXPECT_EQ(flatten(handler),
              (std::vector<std::string>{"/Case/Dir/x.c|1|1 1 BLSup 1", "/Case/Dir/x.c|1|2 1 BLSup 1"}));
}

// The prefix "/pv/src" is replaced by "$ROOT". "/pv/other" has no variable, so it stays as it is.
TEST(SupHandler, FileNamesTakeThePathVariables)
{
    SupHandler handler;
    handler.setFilenameReplacements({{"/pv/src", "ROOT"}});
    const U_RefPtr<M_Diagnostic> inside = diagnostic(1, "/pv/src/lib/a.c", 1, 1);
    EXPECT_EQ(handler.fileNameOf(inside->location), "$ROOT/lib/a.c");
    handler.addRecord(SupGen::fromDiagnostic(inside), true);
    handler.addRecord(SupGen::fromDiagnostic(diagnostic(1, "/pv/other/a.c", 1, 1)), true);
    EXPECT_EQ(flatten(handler),
              (std::vector<std::string>{"$ROOT/lib/a.c|1|1 1 BLSup 1", "/pv/other/a.c|1|1 1 BLSup 1"}));
    // New replacements apply to names worked out before.
    handler.setFilenameReplacements({});
    EXPECT_EQ(handler.fileNameOf(inside->location), "/pv/src/lib/a.c");
    // A location with no file gives an empty name.
    EXPECT_EQ(handler.fileNameOf(U_LocationHandle()), "");
}

TEST(SupHandler, InterleavedFilesAndMessagesLandInTheirPlaces)
{
    // Alternating files and ids defeat the collector's last-file shortcut.
    SupHandler handler;
    for (int i = 0; i < 40; ++i) {
        const std::string path = i % 2 ? "/il/odd.c" : "/il/even.c";
        // The line equals i, so each location can be traced back: its file from the line's parity
        // and its id from the line modulo 3.
        handler.addRecord(SupGen::fromDiagnostic(diagnostic(i % 3, path, static_cast<std::uint32_t>(i), 0)), true);
    }
    std::size_t count = 0;
    for (const auto& [file, messages] : handler.files())
        for (const auto& [id, locations] : messages)
            for (const SupLoc& location : locations) {
                EXPECT_EQ(file, location.line % 2 ? "/il/odd.c" : "/il/even.c");
                EXPECT_EQ(id, std::to_string(location.line % 3));
                ++count;
            }
    // Every line is distinct, so none of the 40 records collapses.
    EXPECT_EQ(count, 40u);
}

// One message number as the last of one file and the first of the next in
// one batch of held diagnostics: each location stays with its own file, in
// either order of the files.
TEST(SupHandler, OneMessageNumberInTwoFilesOfABatchStaysWithEachFile)
{
    // In the first case the source sorts before the header; in the second it sorts after
    // ("/sh/s.c" > "/sh/b.h").
    struct Case {
        const char* source;
        const char* header;
    } cases[] = {{"/sh/a.c", "/sh/h.h"}, {"/sh/s.c", "/sh/b.h"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        SupHandler handler;
        handler.addDiagnostic(diagnostic(100, c.source, 7, 0), true);
        handler.addDiagnostic(diagnostic(100, c.header, 3, 0), true);
        handler.addDiagnostic(diagnostic(100, c.source, 9, 1), true);
        handler.addDiagnostic(diagnostic(100, c.header, 8, 0), true);
        const std::string s = c.source, h = c.header;
        std::vector<std::string> expected = {s + "|100|7 0 BLSup 1", s + "|100|9 1 BLSup 1",
                                             h + "|100|3 0 BLSup 1", h + "|100|8 0 BLSup 1"};
        // When the header's name sorts lower, its two rows move to the front.
        if (h < s)
            std::rotate(expected.begin(), expected.begin() + 2, expected.end());
        EXPECT_EQ(flatten(handler), expected);
    }
}

TEST(SupHandler, FlatListEnumeratesAndBuildsTheMap)
{
    SupHandler handler;
    handler.nop();
    // The cursor is not yet positioned, so next gives a null record.
    EXPECT_FALSE(handler.next().first); // before rewind
    // The arguments are the message number, line, column, file, tag and enabled flag, as the
    // expected rows show.
    handler.addSuppression(5, 10, 2, "/fl/b.c", "BLSup", true);
    handler.addSuppression(0x80000000u, 3, 1, "/fl/a.c", "T", false);
    handler.addSuppression(4, 1, 1, "/fl/b.c", "BLSup", true);
    handler.addSuppression(4, 1, 1, "/fl/b.c", "BLSup", true); // equal entries are kept
    EXPECT_EQ(handler.suppressions().size(), 4u);

    handler.rewind();
    std::vector<std::string> seen;
    // next returns the record paired with its enabled flag; the loop ends at the first null
    // record.
    for (auto item = handler.next(); item.first; item = handler.next()) {
        const U_RefPtr<M_SuppressionRecord>& r = item.first;
        EXPECT_EQ(r->kind(), 2u);
        seen.push_back(locationFilename(r->location()).fullPath() + " " + r->messages().front().first + " " +
                       std::to_string(locationLine(r->location())) + " " +
                       std::to_string(locationColumn(r->location())) + " " + r->tag() + " " +
                       (item.second ? "1" : "0"));
    }
    // "/fl/a.c" comes first even though it was added second, while the b.c entries keep the order
    // they were added in (5 before 4), and both equal entries are kept.
    EXPECT_EQ(seen, (std::vector<std::string>{"/fl/a.c -2147483648 3 1 T 0", "/fl/b.c 5 10 2 BLSup 1",
                                              "/fl/b.c 4 1 1 BLSup 1", "/fl/b.c 4 1 1 BLSup 1"}));
    // Past the end, the flag half of the pair is false too.
    EXPECT_FALSE(handler.next().second);

    // Filing the flat list into the map collapses the equal b.c entries into one row and orders
    // the ids as text, "4" before "5".
    handler.buildLocationMaps();
    EXPECT_EQ(flatten(handler), (std::vector<std::string>{"/fl/a.c|-2147483648|3 1 T 0", "/fl/b.c|4|1 1 BLSup 1",
                                                          "/fl/b.c|5|10 2 BLSup 1"}));

    // clear empties the flat list and its cursor, so neither next nor a new rewind yields a
    // record.
    handler.clear();
    EXPECT_TRUE(handler.suppressions().empty());
    EXPECT_FALSE(handler.next().first);
    handler.rewind();
    EXPECT_FALSE(handler.next().first);
    EXPECT_EQ(flatten(handler).size(), 3u); // the map stays
}

// The DTD gives tag and enabled their defaults, "BLSup" and "1". The writer leaves out any
// attribute that equals its default, as the expected output below shows.
const char* const kXmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "\n"
                             "<!DOCTYPE SUPPRESSION [\n"
                             "<!ELEMENT SUPPRESSION (FILE*)>\n"
                             "<!ELEMENT FILE (MSG+)>\n"
                             "<!ELEMENT MSG (SUPLOC+)>\n"
                             "<!ELEMENT SUPLOC (#PCDATA)>\n"
                             "<!ATTLIST FILE name CDATA #REQUIRED>\n"
                             "<!ATTLIST FILE valid CDATA \"0\">\n"
                             "<!ATTLIST MSG id CDATA #REQUIRED>\n"
                             "<!ATTLIST SUPLOC tag CDATA \"BLSup\">\n"
                             "<!ATTLIST SUPLOC enabled CDATA \"1\">\n"
                             "]>\n"
                             "\n";

// With nothing collected, only the head, an empty root element and a closing blank line are
// written.
TEST(SuppressionFile, EmptyCollector)
{
    SupHandler handler;
    std::ostringstream out;
    handler.writeXml(out);
    EXPECT_EQ(out.str(), std::string(kXmlHead) + "<SUPPRESSION>\n</SUPPRESSION>\n\n");
}

TEST(SuppressionFile, FilesMessagesAndLocations)
{
    SupHandler handler;
    handler.addSuppression(100, 5, 0, "/x/a&b.c", "BLSup", true);
    handler.addSuppression(99, 7, 2, "/x/a&b.c", "Other<", false);
    handler.addSuppression(99, 3, 1, "/x/a&b.c", "BLSup", false);
    handler.addSuppression(1, 1, 1, "/x/c.c", "T", true);
    handler.buildLocationMaps();
    std::ostringstream out;
    handler.writeXml(out);
    // A SUPLOC carries tag only when it differs from "BLSup", and enabled only when it is 0.
    EXPECT_EQ(out.str(), std::string(kXmlHead) +
                             "<SUPPRESSION>\n"
                             "   <FILE name=\"/x/a&b.c\">\n"
                             "      <MSG id=\"100\">\n"
                             "         <SUPLOC>5 0</SUPLOC>\n"
                             "      </MSG>\n"
                             "      <MSG id=\"99\">\n"
                             "         <SUPLOC enabled=\"0\">3 1</SUPLOC>\n"
                             "         <SUPLOC tag=\"Other<\" enabled=\"0\">7 2</SUPLOC>\n"
                             "      </MSG>\n"
                             "   </FILE>\n"
                             "   <FILE name=\"/x/c.c\">\n"
                             "      <MSG id=\"1\">\n"
                             "         <SUPLOC tag=\"T\">1 1</SUPLOC>\n"
                             "      </MSG>\n"
                             "   </FILE>\n"
                             "</SUPPRESSION>\n"
                             "\n");
}

// Only the greatest prefix not above the name is tried. For "/a/x.c", "/a-b" is that prefix and
// does not match, so "/a" is never reached. A longer prefix such as "/a/b" wins over "/a" because
// it sorts later.
TEST(PathVariables, OnePrefixCandidate)
{
    struct Case {
        std::map<std::string, std::string> prefixes;
        std::string name;
        std::string result;
    };
    const std::vector<Case> cases = {
        {{}, "/src/a.c", "/src/a.c"},
        {{{"/src", "ROOT"}}, "/src/lib/a.c", "$ROOT/lib/a.c"},
        {{{"/src", "ROOT"}}, "/SRC/lib/a.c", "/SRC/lib/a.c"},
        {{{"/src", "ROOT"}}, "/d/src/a.c", "/d/src/a.c"},
        {{{"/src", "ROOT"}}, "/src", "$ROOT"},
        {{{"/src", "ROOT"}}, "", ""},
        {{{"/src", "ROOT"}}, "/a.c", "/a.c"}, // every prefix greater than the name
        {{{"/a", "A"}, {"/a/b", "B"}}, "/a/b/c.c", "$B/c.c"},
        {{{"/a", "A"}, {"/a-b", "AB"}}, "/a/x.c", "/a/x.c"}, // '-' sorts before '/': only /a-b is tried
        {{{"/work", "W"}}, "/workshop/x.c", "$Wshop/x.c"},
        {{{"", "E"}}, "/x.c", "$E/x.c"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(applyPathVariable(c.name, c.prefixes), c.result) << c.name;
}

// The replacement works on the first constructor argument, the full path, not the second. An empty
// filename stays empty, even under a variable whose prefix is empty.
TEST(PathVariables, SubstituteTheFullPath)
{
    const std::map<std::string, std::string> map = {{"/ps/src", "ROOT"}};
    EXPECT_EQ(substitutePathVariable(U_Filename("/ps/src/lib/a.c", "lib/a.c"), map), "$ROOT/lib/a.c");
    EXPECT_EQ(substitutePathVariable(U_Filename("/ps/src/lib/a.c", "lib/a.c"), {}), "/ps/src/lib/a.c");
    EXPECT_EQ(substitutePathVariable(U_Filename(), map), "");
    EXPECT_EQ(substitutePathVariable(U_Filename(), {{"", "E"}}), "");
}

} // namespace

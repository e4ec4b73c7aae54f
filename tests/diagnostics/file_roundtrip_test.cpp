// Files read, written back by the writer and read again keep every part.

#include "diagnostics/M_InputTarn.h"
#include "diagnostics/M_Output.h"
#include "diagnostics/R_ReaderReferences.h"

#include "file_fixtures.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace filetest;

namespace {

// Everything a location carries, context included, as text.
std::string describe(const U_LocationHandle& location)
{
    // An unset location prints as "-", so a missing context on either read still gives equal
    // strings, and the recursive calls below stop there.
    if (!location.isSet()) return "-";
    std::ostringstream out;
    out << locationFilename(location).fullPath() << "|" << locationFilename(location).givenPath() << ":"
        << locationLine(location) << ":" << locationColumn(location);
    // The include location is described recursively, so its own context is compared in full, not
    // just its file and position.
    if (locationHasInclLoc(location)) out << " incl{" << describe(locationInclLoc(location)) << "}";
    if (locationHasMacroHist(location)) {
        out << " macro{";
        // Walks the macro history from the location's first step through parent() until an unset
        // pointer. Each step adds its location and identifier, so order and depth both affect the
        // string.
        for (U_RefPtr<U_MacroHistory> step = locationMacroHist(location); step.isSet(); step = step->parent())
            out << describe(step->location()) << "@" << step->identifier() << ";";
        out << "}";
    }
    if (locationHasHLLoc(location))
        out << " hl{" << locationHLFilename(location).fullPath() << ":" << locationHLLine(location) << "}";
    if (locationHasInstFromLoc(location))
        out << " inst{" << describe(locationInstFromLoc(location)) << "=" << locationInstFromName(location)->name()
            << "}";
    if (locationHasCalledFromLoc(location)) out << " call{" << describe(locationCalledFromLoc(location)) << "}";
    return out.str();
}

// Declared ahead because describeParams and this overload call each other when a parameter holds
// nested diagnostics.
std::string describe(const U_RefPtr<M_Diagnostic>& diagnostic);

std::string describeParams(const M_Diagnostic& diagnostic)
{
    std::string out;
    for (int i = 0; i < diagnostic.paramCount(); ++i) {
        const M_ParamType* param = diagnostic.param(i);
        // A message-list parameter is expanded into the full descriptions of its nested
        // diagnostics in brackets. Any other parameter is compared only by its text in angle
        // brackets.
        if (auto* list = dynamic_cast<const M_ParamMsgListType*>(param)) {
            out += " [";
            for (const U_RefPtr<M_Diagnostic>& nested : list->diagnostics()) out += describe(nested) + ";";
            out += "]";
        } else {
            out += " <" + param->text() + ">";
        }
    }
    return out;
}

std::string describe(const U_RefPtr<M_Diagnostic>& diagnostic)
{
    std::ostringstream out;
    // The three flags are cast to int so each prints as a number, and any flag that differs
    // changes the string.
    out << describe(diagnostic->location) << " #" << diagnostic->message << " p" << int(diagnostic->hiddenByPragma)
        << " u" << int(diagnostic->hiddenByUser) << " f" << int(diagnostic->fourthFlag)
        << describeParams(*diagnostic);
    return out.str();
}

std::string describe(const U_RefPtr<M_SuppressionRecord>& record)
{
    std::ostringstream out;
    out << record->kind() << " " << describe(record->location()) << " " << record->tag();
    // Message pairs print in the record's own iteration order, so reordering them counts as a
    // difference.
    for (const auto& pair : record->messages()) out << " (" << pair.first << "," << pair.second << ")";
    out << " " << describe(record->coveredLocation()) << " " << describe(record->coveredEndLocation());
    return out.str();
}

// Diagnostics and records are kept as strings in read order, so two reads compare with plain
// vector equality.
struct Contents {
    std::vector<std::string> diagnostics;
    std::vector<std::string> records;
};

Contents contentsOf(const U_RefPtr<M_InputTarn>& input)
{
    Contents contents;
    for (auto it = input->diagnosticsBegin(); it != input->diagnosticsEnd(); ++it)
        contents.diagnostics.push_back(describe(*it));
    for (auto it = input->suppressionRecordsBegin(); it != input->suppressionRecordsEnd(); ++it)
        contents.records.push_back(describe(*it));
    return contents;
}

} // namespace

TEST(RoundTripTest, EveryPartOfAHandWrittenFileSurvivesTheWriter)
{
    TempDir dir;
    std::string original = dir.file("in.err");
    // The file is built from fixture pieces. The counts asserted below depend on what those pieces
    // contain.
    writeFile(original, header(0x9100) + taggedRecords() + appendedBlock());
    U_RefPtr<M_InputTarn> input = readErrorFilePath(original);
    ASSERT_TRUE(input.isSet());
    Contents before = contentsOf(input);
    ASSERT_EQ(before.diagnostics.size(), 3u);
    ASSERT_EQ(before.records.size(), 2u);

    std::string copy = dir.file("out.err");
    // The output must be opened before any send, and closeOutput must finish it before the copy is
    // read back.
    openErrorFile(copy);
    for (auto it = input->diagnosticsBegin(); it != input->diagnosticsEnd(); ++it) sendDiagnostic(*it);
    // Each record is resent field by field from what the reader produced, so the writer re-encodes
    // every part of it.
    for (auto it = input->suppressionRecordsBegin(); it != input->suppressionRecordsEnd(); ++it)
        sendSuppressionRecord((*it)->kind(), (*it)->location(), (*it)->tag(), (*it)->messages(),
                              (*it)->coveredLocation(), (*it)->coveredEndLocation());
    closeOutput();

    U_RefPtr<M_InputTarn> again = readErrorFilePath(copy);
    ASSERT_TRUE(again.isSet());
    Contents after = contentsOf(again);
    EXPECT_EQ(after.diagnostics, before.diagnostics);
    EXPECT_EQ(after.records, before.records);
    // Checks that each description is non-empty, so the equality checks above compare real
    // content.
    for (std::size_t i = 0; i < before.diagnostics.size(); ++i) EXPECT_FALSE(before.diagnostics[i].empty());
}

TEST(RoundTripTest, AppendedBlocksReadAfterTheRecordsBefore)
{
    TempDir dir;
    std::string path = dir.file("a.err");
    U_Filename file("/src/a.c", "a.c");
    for (int round = 0; round < 3; ++round) {
        openErrorFileForAppend(path);
        for (int line = 1; line <= 4; ++line) {
            U_LocationHandle location = createLocation(file, static_cast<std::uint32_t>(line + 10 * round), 1);
            sendSuppressionRecord(2, location, "BLSup", {{std::to_string(line), std::to_string(line)}}, location,
                                  U_LocationHandle());
        }
        closeOutput();
    }
    U_RefPtr<M_InputTarn> input = readErrorFilePath(path);
    ASSERT_TRUE(input.isSet());
    // 3 rounds times 4 records gives 12.
    ASSERT_EQ(input->suppressionRecordsEnd() - input->suppressionRecordsBegin(), 12);
    int index = 0;
    for (auto it = input->suppressionRecordsBegin(); it != input->suppressionRecordsEnd(); ++it, ++index) {
        EXPECT_EQ(locationLine((*it)->location()), static_cast<std::uint32_t>(index % 4 + 1 + 10 * (index / 4)));
        // One handle was passed as both location and covered location. The test expects the reader
        // to give both the same underlying object.
        EXPECT_EQ((*it)->location().get(), (*it)->coveredLocation().get());
        EXPECT_EQ(locationFilename((*it)->location()).fullPath(), "/src/a.c");
    }
}

TEST(RoundTripTest, TheDeepestAcceptedContextIsWrittenBack)
{
    // A call chain as deep as the reader accepts, built from known indices;
    // the writer defines it anew in one nested definition.
    TempDir dir;
    std::string bytes = header(0x9300) + hexBytes("02") + u32(0) + u32(0) + text("/f") + text("f") + u32(1) + u32(0)
                        + hexBytes("00") + u32(1) + u32(0) + u32(0) + u32(0);
    // Adds maxLocationContextDepth - 1 further entries, each built from the loop index i.
    for (std::uint32_t i = 1; i < maxLocationContextDepth; ++i)
        bytes += hexBytes("02") + u32(i) + u32(0) + u32(i + 1) + u32(0) + hexBytes("10") + u32(i - 1) + u32(1)
                 + u32(0) + u32(0) + u32(0);
    std::string in = dir.file("deep.err");
    writeFile(in, bytes);
    U_RefPtr<M_InputTarn> input = readErrorFilePath(in);
    ASSERT_TRUE(input.isSet());
    // The last diagnostic read is taken as the one with the deepest context.
    U_RefPtr<M_Diagnostic> deepest = *(input->diagnosticsEnd() - 1);

    std::string out = dir.file("out.err");
    openErrorFile(out);
    sendDiagnosticUnfiltered(deepest);
    closeOutput();
    U_RefPtr<M_InputTarn> again = readErrorFilePath(out);
    ASSERT_TRUE(again.isSet());
    // Exactly one diagnostic must come back. Its full description, including the whole context
    // chain, must match the one that was sent.
    ASSERT_EQ(again->diagnosticsEnd() - again->diagnosticsBegin(), 1);
    EXPECT_EQ(describe(*again->diagnosticsBegin()), describe(deepest));
}

// The byte-level writer and the diagnostics file writer, checked byte for
// byte against the format's tables.

#include "diagnostics/M_Output.h"

#include "diagnostics/ErrorFileExceptions.h"
#include "diagnostics/M_InputTarn.h"
#include "diagnostics/R_Writer.h"
#include "diagnostics/R_WriterReferences.h"
#include "diagnostics/StringPool.h"
#include "file_fixtures.h"

#include <cerrno>
#include <gtest/gtest.h>

#include <filesystem>

using namespace filetest;

namespace {

// Builds a location with no context part. It is a new object on each call, which matters because
// the writer numbers locations per object.
U_LocationHandle plainLocation(const std::string& full, const std::string& named, std::uint32_t line,
                               std::uint32_t column)
{
    return createLocation(U_Filename(full, named), line, column);
}

// The five bytes that opening an output adds before any record. OpenAndCloseAddsABlockStartOnly
// shows that an open followed by a close appends exactly these.
const std::string kBlockStart = hexBytes("01 00 00 00 00");

// Whatever a test leaves open is closed (errors ignored) before the next.
class OutputTest : public testing::Test {
protected:
    // Exceptions are swallowed because some tests deliberately leave an output whose close throws.
    // Google Test calls TearDown before the fixture's destructor, so the output is closed before
    // dir removes its files.
    void TearDown() override
    {
        try {
            closeOutput();
        } catch (...) {
        }
    }
    TempDir dir;
};

// The body is a plain function pointer, so the lambdas passed in cannot capture anything. That is
// why some tests keep their locations in static variables.
std::string writeWithWriter(const TempDir& dir, void (*body)(R_Writer&))
{
    std::string path = dir.file("w.bin");
    R_Writer writer(path);
    // EXPECT rather than ASSERT is used here, because Google Test's ASSERT macros can only be used
    // in functions that return void.
    EXPECT_TRUE(writer.openForWrite());
    body(writer);
    EXPECT_TRUE(writer.close());
    return readFile(path);
}

} // namespace

// Traced against the expected bytes: the bools write 01 and 00, and 0x12345678 is written
// little-endian as 78 56 34 12. Texts carry a four-byte length, so "a\0b" keeps its NUL in three
// bytes. writeCString stops at the NUL, giving length 2 and "xy". writeBytes also writes the
// length, and writeRaw of zero bytes adds nothing.
TEST(BinaryWriterTest, Primitives)
{
    TempDir dir;
    std::string bytes = writeWithWriter(dir, [](R_Writer& writer) {
        writer.writeByte(0xAB);
        writeBool(writer, true);
        writeBool(writer, false);
        writer.writeInt(0x12345678);
        writer.writeString("");
        writer.writeString(std::string("a\0b", 3));
        writer.writeCString("xy\0z");
        writer.writeBytes("pq", 2);
        writer.writeRaw("", 0);
    });
    // The two adjacent literals join into "...62" "02..." with no blank between them. hexBytes
    // still reads that as the pairs 62 and 02, because it pairs digits in sequence.
    EXPECT_EQ(toHex(bytes), toHex(hexBytes("ab 01 00 78 56 34 12 00 00 00 00 03 00 00 00 61 00 62"
                                           "02 00 00 00 78 79 02 00 00 00 70 71")));
}

// A writer that was never opened throws on its first write and reports false from close. Failing
// to open in a missing directory leaves the writer in the same state.
TEST(BinaryWriterTest, NoFileNoWrite)
{
    TempDir dir;
    R_Writer writer(dir.file("never"));
    EXPECT_THROW(writer.writeByte(1), R_WritingException);
    EXPECT_FALSE(writer.close());
    R_Writer missingDirectory(dir.file("no/such/dir/f.err"));
    EXPECT_FALSE(missingDirectory.openForAppend());
    EXPECT_THROW(missingDirectory.writeInt(1), R_WritingException);
}

TEST(BinaryWriterTest, LocationsAreDefinedOncePerObject)
{
    TempDir dir;
    // These are static so the capture-free lambda can reach them. They are cleared at the end of
    // the test, which releases them then rather than at program exit.
    static U_LocationHandle a, b, c, same;
    a = plainLocation("/a.c", "a.c", 1, 2);
    b = plainLocation("/b.c", "b.c", 3, 0);
    c = plainLocation("/A.C", "A.C", 4, 5);  // the same file as a: its full path differs only in case
    same = plainLocation("/a.c", "a.c", 1, 2);
    std::string bytes = writeWithWriter(dir, [](R_Writer& writer) {
        writeLocation(writer, a, false);
        writeLocation(writer, b, false);
        writeLocation(writer, a, false);
        writeLocation(writer, c, false);
        writeLocation(writer, same, false);
    });
    // Traced: a is defined as location 0 with file 0, and b as location 1 with file 1. The second
    // write of a is only its number, 0. c is new location 2 but refers to file 0, and same is a
    // different object with equal contents, so it becomes new location 3 rather than reusing 0.
    std::string expected = hexBytes(R"(
        00 00 00 00  00 00 00 00 04 00 00 00 2f 61 2e 63 03 00 00 00 61 2e 63  01 00 00 00 02 00 00 00 00
        01 00 00 00  01 00 00 00 04 00 00 00 2f 62 2e 63 03 00 00 00 62 2e 63  03 00 00 00 00 00 00 00 00
        00 00 00 00
        02 00 00 00  00 00 00 00  04 00 00 00 05 00 00 00 00
        03 00 00 00  00 00 00 00  01 00 00 00 02 00 00 00 00
    )");
    EXPECT_EQ(toHex(bytes), toHex(expected));
    a = b = c = same = U_LocationHandle();
}

TEST(BinaryWriterTest, ContextPartsInTheirOrder)
{
    TempDir dir;
    static U_LocationHandle location;
    U_Filename main("/m.c", "m.c");
    U_LocationHandle include = plainLocation("/i.h", "i.h", 7, 0);
    U_Identifier mac = StringPool::instance().intern("MAC");
    U_RefPtr<U_MacroHistory> history(
        new U_MacroHistory(include, mac, U_RefPtr<U_MacroHistory>(new U_MacroHistory(include, mac, nullptr))));
    location = createLocationWithInclLocAndMacroHist(include, main, 10, 2, history);
    // HL is added before instantiated-from here, yet the expected bytes put HL first. The parts
    // are written in a fixed order, whatever order they were attached in.
    location = locationWithHLLoc(location, main, 99);
    location = locationWithInstFromLoc(location, createLocation(main, 20, 1), makeObjectDisplayName("T"));
    location = locationWithCalledFromLoc(location, createLocation(main, 30, 0));
    std::string bytes = writeWithWriter(dir, [](R_Writer& writer) { writeLocation(writer, location, true); });
    // The bits byte 1f has all five part bits set. The include location takes number 1 inside the
    // included-from part, and the macro history's location refers back to it as known.
    std::string expected = hexBytes(R"(
        00 00 00 00                                      # location 0
        00 00 00 00 04 00 00 00 2f 6d 2e 63 03 00 00 00 6d 2e 63   # file 0, new
        0a 00 00 00 02 00 00 00 1f                       # line, column, all bits
        01 00 00 00                                      # included-from: location 1 (its own number first)
        01 00 00 00 04 00 00 00 2f 69 2e 68 03 00 00 00 69 2e 68   # file 1, new
        07 00 00 00 00 00 00 00 00
        01 00 00 00                                      # macro history: location 1, known
        00 00 00 00 03 00 00 00 4d 41 43                 #   identifier 0, new
        01 01 00 00 00 00 00 00 00 00                    #   parent: location 1, identifier 0, end
        00 00 00 00 63 00 00 00                          # HL: file 0, line 99
        02 00 00 00 00 00 00 00 14 00 00 00 01 00 00 00 00   # instantiated-from: location 2
        01 00 00 00 54                                   #   "T"
        03 00 00 00 00 00 00 00 1e 00 00 00 00 00 00 00 00   # called-from: location 3
    )");
    EXPECT_EQ(toHex(bytes), toHex(expected));
    location = U_LocationHandle();
}

// The writer buffers 64 KiB: small writes that straddle its end and single
// writes larger than it (a long text) must come out whole and in order.
TEST(BinaryWriterTest, WritesAcrossAndBeyondTheBufferKeepEveryByteInOrder)
{
    TempDir dir;
    std::string expected;
    std::string bytes = writeWithWriter(dir, [](R_Writer& writer) {
        // Each int takes four bytes, so the buffer end at 65,536 bytes falls exactly between int
        // 16,383 and int 16,384.
        for (std::uint32_t i = 0; i < 20000; ++i) writer.writeInt(i);  // 80,000 bytes: across the end
        std::string big(150001, 'y');
        // Distinct first and last bytes show whether the long text was cut or shifted at either
        // end.
        big[0] = 'a';
        big[150000] = 'z';
        writer.writeString(big);  // more than twice the buffer at once
        writer.writeByte(0x5A);
    });
    for (std::uint32_t i = 0; i < 20000; ++i)
        for (int b = 0; b < 4; ++b) expected.push_back(static_cast<char>((i >> (8 * b)) & 0xFF));
    // 150,001 is 0x000249F1, and little-endian that is F1 49 02 00.
    expected += std::string("\xF1\x49\x02\x00", 4);  // 150,001 as four bytes
    expected += 'a' + std::string(149999, 'y') + 'z';
    expected += '\x5A';
    ASSERT_EQ(bytes.size(), expected.size());
    // EXPECT_TRUE on == is used so that a mismatch does not print two strings of about 230,000
    // bytes each.
    EXPECT_TRUE(bytes == expected);
}

TEST(BinaryWriterTest, FailedWritesCutTheFileBack)
{
    TempDir dir;
    std::string path = dir.file("f.err");
    // The file already holds a header and one block. Every failure below must leave exactly these
    // bytes.
    std::string before = header(0x9300) + appendedBlock();
    writeFile(path, before);
    {
        R_Writer writer(path);
        ASSERT_TRUE(writer.openForAppend());
        writer.failWritesBeyond(1000);
        std::string big(200000, 'x');
        // No error is recorded before the first failure.
        EXPECT_EQ(writer.error(), 0);
        EXPECT_THROW(writer.writeString(big), R_WritingException);
        // The reason is kept for the message that names the file.
        EXPECT_EQ(writer.error(), EFBIG);
        // The file is already cut back right after the throw, not only once the writer is closed.
        EXPECT_EQ(readFile(path), before);
        // After a failure, the writer keeps refusing writes, and close reports false.
        EXPECT_THROW(writer.writeByte(1), R_WritingException);
        EXPECT_FALSE(writer.close());
    }
    EXPECT_EQ(readFile(path), before);
    {
        // The failure found only when the rest is written at close.
        R_Writer writer(path);
        ASSERT_TRUE(writer.openForAppend());
        // The four-byte int fits in the buffer, so nothing reaches the file until close. The error
        // code is read only after close returns false.
        writer.failWritesBeyond(3);
        writer.writeInt(7);
        EXPECT_FALSE(writer.close());
        EXPECT_EQ(writer.error(), EFBIG);
    }
    EXPECT_EQ(readFile(path), before);
}

TEST_F(OutputTest, AppendingTheWorkedExample)
{
    std::string path = dir.file("s.c.err");
    writeFile(path, header(0x9300));
    // Appending to a file that already has a header adds only the block: a block start, then the
    // record.
    openErrorFileForAppend(path);
    U_LocationHandle location = plainLocation("/s.c", "s.c", 12, 3);
    sendSuppressionRecord(2, location, "BLSup", {{"123", "123"}}, location, U_LocationHandle());
    closeOutput();
    EXPECT_EQ(toHex(readFile(path)), toHex(header(0x9300) + appendedBlock()));
}

TEST_F(OutputTest, OpenAndCloseAddsABlockStartOnly)
{
    std::string path = dir.file("a.err");
    // The header version here differs from the one that open writes. Appending is still allowed,
    // and the reader still finds the three tagged records after the empty block.
    std::string before = header(0x9200) + taggedRecords();
    writeFile(path, before);
    openErrorFileForAppend(path);
    closeOutput();
    EXPECT_EQ(readFile(path), before + kBlockStart);
    U_RefPtr<M_InputTarn> input = readErrorFilePath(path);
    ASSERT_TRUE(input.isSet());
    EXPECT_EQ(input->diagnosticsEnd() - input->diagnosticsBegin(), 3);
}

TEST_F(OutputTest, AMissingOrEmptyFileGetsTheHeader)
{
    // A missing file and an empty file are handled the same way: the header is written first, then
    // the block. The reader then finds the one suppression record.
    for (bool exists : {false, true}) {
        std::string path = dir.file(exists ? "empty.err" : "missing.err");
        if (exists) writeFile(path, "");
        openErrorFileForAppend(path);
        U_LocationHandle location = plainLocation("/s.c", "s.c", 12, 3);
        sendSuppressionRecord(2, location, "BLSup", {{"123", "123"}}, location, U_LocationHandle());
        closeOutput();
        EXPECT_EQ(toHex(readFile(path)), toHex(header(0x9300) + appendedBlock())) << exists;
        U_RefPtr<M_InputTarn> input = readErrorFilePath(path);
        ASSERT_TRUE(input.isSet());
        EXPECT_EQ(input->suppressionRecordsEnd() - input->suppressionRecordsBegin(), 1);
    }
}

TEST_F(OutputTest, NeverAppendsToAnOldFormatFile)
{
    // Each of these versions is refused when appending. The exception carries the version it
    // found, and the file keeps its bytes.
    for (std::uint32_t version : {0x7700u, 0x7800u, 0x7900u}) {
        std::string path = dir.file("old.err");
        std::string before = header(version) + oldRecords();
        writeFile(path, before);
        try {
            openErrorFileForAppend(path);
            FAIL() << "appended to " << version;
        } catch (const M_BadVersionForAppendException& error) {
            EXPECT_EQ(error.versionId(), version);
        }
        // No output is current: records go nowhere.
        U_LocationHandle location = plainLocation("/s.c", "s.c", 1, 1);
        // After the failed open no output is current, so this record is dropped and the close
        // below does nothing.
        sendSuppressionRecord(2, location, "BLSup", {}, location, U_LocationHandle());
        closeOutput();
        EXPECT_EQ(readFile(path), before);
    }
    std::string tiny = dir.file("tiny.err");
    // Two bytes are fewer than the eight that header(0x9300) gives, and this file is refused in
    // the same way without being changed.
    writeFile(tiny, hexBytes("00 93"));
    EXPECT_THROW(openErrorFileForAppend(tiny), M_BadVersionForAppendException);
    EXPECT_EQ(readFile(tiny), hexBytes("00 93"));
}

TEST_F(OutputTest, FailedOpenLeavesNoOutput)
{
    std::string path = dir.file("no/such/dir/a.err");
    try {
        openErrorFileForAppend(path);
        FAIL() << "opened";
    } catch (const M_BadFileOpenException& error) {
        // The message names the full path that could not be opened.
        EXPECT_EQ(std::string(error.what()), "Cannot write error file '" + path + "'.");
    }
    U_LocationHandle location = plainLocation("/s.c", "s.c", 1, 1);
    // A record sent with no output current is dropped without an error. A diagnostic, however,
    // writes a line to standard error and throws an int.
    sendSuppressionRecord(2, location, "BLSup", {}, location, U_LocationHandle());
    U_RefPtr<M_Diagnostic> diagnostic(new M_Diagnostic(5, location));
    testing::internal::CaptureStderr();
    try {
        sendDiagnostic(diagnostic);
        FAIL() << "sent";
    } catch (int code) {
        EXPECT_EQ(code, 17);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "M_Output:81: Cannot send information before open().\n");
    testing::internal::CaptureStderr();
    // The unfiltered variant also throws an int, but its stderr line differs from the one for
    // sendDiagnostic.
    EXPECT_THROW(sendDiagnosticUnfiltered(diagnostic), int);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "M_Output:99: Cannot send information before open().\n");
    closeOutput();
}

TEST_F(OutputTest, AFailingCloseIsReported)
{
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    // /dev/full opens, but writes to it fail. The block start can therefore only fail when it is
    // flushed at close.
    openErrorFileForAppend("/dev/full");
    EXPECT_THROW(closeOutput(), R_WritingException);
    // The failed close still cleared the current output, so this second close finds nothing to do.
    closeOutput();  // nothing current any more
}

TEST_F(OutputTest, ASecondOpenClosesTheFirstAndNumbersAfresh)
{
    std::string first = dir.file("1.err");
    std::string second = dir.file("2.err");
    writeFile(first, header(0x9300));
    writeFile(second, header(0x9300));
    U_LocationHandle location = plainLocation("/s.c", "s.c", 12, 3);
    openErrorFileForAppend(first);
    sendSuppressionRecord(2, location, "BLSup", {{"123", "123"}}, location, U_LocationHandle());
    // The second open first closes the first file. Numbering then restarts, so the second file
    // defines location 0 and file 0 again and gets the same bytes as the first.
    openErrorFileForAppend(second);
    sendSuppressionRecord(2, location, "BLSup", {{"123", "123"}}, location, U_LocationHandle());
    closeOutput();
    EXPECT_EQ(toHex(readFile(first)), toHex(header(0x9300) + appendedBlock()));
    EXPECT_EQ(toHex(readFile(second)), toHex(header(0x9300) + appendedBlock()));
}

TEST_F(OutputTest, RecordsSharingALocationAndEndLocations)
{
    std::string path = dir.file("r.err");
    // openErrorFile writes the header itself, unlike the append tests, which prepare one with
    // writeFile.
    openErrorFile(path);
    U_LocationHandle location = plainLocation("/s.c", "s.c", 12, 3);
    U_LocationHandle end = plainLocation("/s.c", "s.c", 14, 0);
    sendSuppressionRecordKind0(location, "t", location);
    // The second record refers to location 0 by number only. Its end location is the new location
    // 1, which refers to the already known file 0.
    sendSuppressionRecordKind1(location, "u", {{"1", "2"}}, location, end);
    closeOutput();
    std::string expected = header(0x9300) + kBlockStart + hexBytes(R"(
        04 00                                            # suppression record, kind 0
        00 00 00 00 00 00 00 00 04 00 00 00 2f 73 2e 63 03 00 00 00 73 2e 63 0c 00 00 00 03 00 00 00 00
        01 00 00 00 74 00 00 00 00 04 00 00 00 00 00     # tag "t", no pairs, 4, covered 0, no end
        04 01                                            # suppression record, kind 1
        00 00 00 00 01 00 00 00 75                       # location 0, tag "u"
        01 00 00 00 01 00 00 00 31 01 00 00 00 32 04     # one pair, 4
        00 00 00 00 01                                   # covered 0, has an end
        01 00 00 00 00 00 00 00 0e 00 00 00 00 00 00 00 00   # location 1, new
    )");
    EXPECT_EQ(toHex(readFile(path)), toHex(expected));
}

TEST_F(OutputTest, DiagnosticsWithTheirParameters)
{
    std::string path = dir.file("d.err");
    openErrorFile(path);
    U_LocationHandle location = plainLocation("/s.c", "s.c", 2, 0);
    U_RefPtr<M_Diagnostic> nested(new M_Diagnostic(7, location));
    nested->hiddenByPragma = 1;
    U_RefPtr<M_Diagnostic> diagnostic(new M_Diagnostic(300, location));
    diagnostic->hiddenByPragma = 1;
    diagnostic->hiddenByUser = 1;
    diagnostic->fourthFlag = 1;
    diagnostic->addStringParam("p");
    diagnostic->addListParam({"a", "b"});
    diagnostic->addMsgListParam(std::vector<U_RefPtr<M_Diagnostic>>{nested});
    // This entity parameter is written as a text, "E", as the last line of the expected bytes
    // shows.
    diagnostic->addEntityParam(makeObjectDisplayName("E"), 1);
    sendDiagnostic(diagnostic);
    EXPECT_EQ(diagnosticsSentCount(), 1u);
    closeOutput();
    std::string bytes = readFile(path);
    std::string expected = header(0x9300) + kBlockStart + hexBytes(R"(
        08                                               # diagnostic with check value
        00 00 00 00 00 00 00 00 04 00 00 00 2f 73 2e 63 03 00 00 00 73 2e 63 02 00 00 00 00 00 00 00 00
        2c 01 00 00 03 00 00 00 01 00 00 00 04 00 00 00  # message 300, hidden by pragma and user, fourth, 4 parameters
        01 01 00 00 00 70                                # text
        02 02 00 00 00 01 00 00 00 61 01 00 00 00 62     # list
        04 01 00 00 00                                   # message list: one body, hidden bit clear
        00 00 00 00 07 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00
        01 01 00 00 00 45                                # entity as a text
    )");
    // The file is four bytes longer than the expected bytes, and those four bytes are the check
    // value after the diagnostic.
    ASSERT_EQ(bytes.size(), expected.size() + 4);
    EXPECT_EQ(toHex(bytes.substr(0, expected.size())), toHex(expected));
    std::string check = bytes.substr(expected.size());
    // Each byte is cast to unsigned char so it is not sign-extended. The top byte is widened to 32
    // bits before the 24-bit shift so the shift stays in range.
    std::uint32_t value = static_cast<unsigned char>(check[0]) | static_cast<unsigned char>(check[1]) << 8
                          | static_cast<unsigned char>(check[2]) << 16
                          | static_cast<std::uint32_t>(static_cast<unsigned char>(check[3])) << 24;
    // Only a bound is checked: the value XORed with the message number 300 must be below 9999. The
    // exact value is left open.
    EXPECT_LT(value ^ 300u, 9999u);
}

TEST_F(OutputTest, ARecordThatCannotBeFinishedLeavesNoBlock)
{
    std::string path = dir.file("e.err");
    std::string before = header(0x9300) + appendedBlock();
    writeFile(path, before);
    openErrorFileForAppend(path);
    U_LocationHandle location = plainLocation("/s.c", "s.c", 1, 1);
    // This record succeeds, yet it is lost along with the rest of the block once a later send
    // fails.
    sendSuppressionRecord(2, location, "BLSup", {}, location, U_LocationHandle());
    // A diagnostic without location has no place in the format.
    EXPECT_THROW(sendDiagnosticUnfiltered(U_RefPtr<M_Diagnostic>(new M_Diagnostic(5))), R_WritingException);
    EXPECT_THROW(sendSuppressionRecord(2, location, "BLSup", {}, location, U_LocationHandle()), R_WritingException);
    // Once a send has failed, later sends and the close throw too, and the whole appended block is
    // removed.
    EXPECT_THROW(closeOutput(), R_WritingException);
    EXPECT_EQ(readFile(path), before);
}

TEST_F(OutputTest, MissingDisplayNamesAreWrittenAsEmptyTexts)
{
    std::string path = dir.file("n.err");
    openErrorFile(path);
    U_Filename main("/s.c", "s.c");
    U_LocationHandle location =
        locationWithInstFromLoc(createLocation(main, 2, 0), createLocation(main, 3, 0), U_RefPtr<U_EntityDisplayName>());
    U_RefPtr<M_Diagnostic> diagnostic(new M_Diagnostic(5, location));
    diagnostic->addEntityParam(U_RefPtr<U_EntityDisplayName>(), 1);
    sendDiagnosticUnfiltered(diagnostic);
    closeOutput();
    std::string bytes = readFile(path);
    std::string expected = header(0x9300) + kBlockStart + hexBytes(R"(
        08
        00 00 00 00 00 00 00 00 04 00 00 00 2f 73 2e 63 03 00 00 00 73 2e 63 02 00 00 00 00 00 00 00 02
        01 00 00 00 00 00 00 00 03 00 00 00 00 00 00 00 00   # instantiated-from: location 1
        00 00 00 00                                          #   no display name: empty text
        05 00 00 00 00 00 00 00 00 00 00 00 01 00 00 00      # message 5, one parameter
        01 00 00 00 00                                       # entity without a name: empty text
    )");
    ASSERT_EQ(bytes.size(), expected.size() + 4);
    EXPECT_EQ(toHex(bytes.substr(0, expected.size())), toHex(expected));
    U_RefPtr<M_InputTarn> input = readErrorFilePath(path);
    ASSERT_TRUE(input.isSet());
    // The reader accepts the empty texts and finds the one diagnostic.
    ASSERT_EQ(input->diagnosticsEnd() - input->diagnosticsBegin(), 1);
}

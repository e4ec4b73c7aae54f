// The byte-level reader and its reference readers, and the texts of the
// diagnostics-file errors.

#include "diagnostics/R_Reader.h"

#include "diagnostics/ErrorFileExceptions.h"
#include "diagnostics/R_ReaderReferences.h"
#include "file_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

using namespace filetest;

namespace {

// Writes the given bytes to f.err in its own temporary directory and opens an R_Reader on it. The
// directory lives as long as the struct, so the file stays on disk while the reader is used. A
// failed open is only reported through EXPECT, so the test goes on after it.
struct OpenReader {
    TempDir dir;
    std::unique_ptr<R_Reader> reader;
    explicit OpenReader(const std::string& bytes)
    {
        writeFile(dir.file("f.err"), bytes);
        reader.reset(new R_Reader(dir.file("f.err")));
        EXPECT_TRUE(reader->open());
    }
};

} // namespace

TEST(BinaryReaderTest, EndTestAndIntegers)
{
    OpenReader empty("");
    // An empty file is at its end at once, and a byte read past the end throws the plain read
    // exception.
    EXPECT_TRUE(empty.reader->atEnd());
    EXPECT_THROW(empty.reader->readByte(), R_ReadingReadException);

    // Integers are little-endian: 78 56 34 12 reads as 0x12345678, then ff is one byte and 01 is a
    // bool, which leaves the reader exactly at the end of the six bytes.
    OpenReader some(hexBytes("78 56 34 12 ff 01"));
    EXPECT_FALSE(some.reader->atEnd());
    // atEnd is asked twice to show that it consumes nothing.
    EXPECT_FALSE(some.reader->atEnd());
    EXPECT_EQ(some.reader->readInt(), 0x12345678u);
    EXPECT_EQ(some.reader->readByte(), 0xFF);
    EXPECT_TRUE(some.reader->readBool());
    EXPECT_TRUE(some.reader->atEnd());
}

TEST(BinaryReaderTest, OpenAtAnOffset)
{
    TempDir dir;
    writeFile(dir.file("f"), hexBytes("00 93 00 00 00 00 00 00 2a 00 00 00"));
    R_Reader reader(dir.file("f"));
    // openAt(8) starts after the first eight bytes, so only the last word is left: 2a 00 00 00
    // reads as 42.
    ASSERT_TRUE(reader.openAt(8));
    EXPECT_EQ(reader.remaining(), 4u);
    EXPECT_EQ(reader.readInt(), 42u);
    EXPECT_TRUE(reader.atEnd());
    // close reports true only while a file is open: a second close returns false.
    EXPECT_TRUE(reader.close());
    EXPECT_FALSE(reader.close());
}

TEST(BinaryReaderTest, MissingFileDoesNotOpen)
{
    TempDir dir;
    R_Reader reader(dir.file("missing"));
    // A missing file makes open return false instead of throwing, and closing a reader that never
    // opened also returns false.
    EXPECT_FALSE(reader.open());
    EXPECT_FALSE(reader.close());
}

TEST(BinaryReaderTest, TextsOfEveryLength)
{
    // Lengths on both sides of 64 and far beyond it, so short and very long texts both go through
    // readString.
    for (std::size_t length : {0u, 1u, 63u, 64u, 65u, 300000u, 600000u}) {
        std::string value(length, 'x');
        // A NUL at position 1 of every text longer than two shows that readString returns the full
        // length, embedded NULs included.
        if (length > 2) value[1] = '\0';
        // The trailing "z" checks that readString consumed exactly the text's bytes and no more.
        OpenReader file(text(value) + "z");
        EXPECT_EQ(file.reader->readString(), value) << length;
        EXPECT_EQ(file.reader->readByte(), 'z') << length;
    }
}

TEST(BinaryReaderTest, CutShortAndOversizedReads)
{
    // Three bytes cannot make a four-byte int. The error text carries errno 0 because running out
    // of bytes is not a failed system call.
    OpenReader cutInt(hexBytes("01 02 03"));
    try {
        cutInt.reader->readInt();
        FAIL() << "no error";
    } catch (const R_ReadingReadException& error) {
        EXPECT_STREQ(error.what(), "Problems reading binary file. errno (0): Success");
    }
    // The length ff ff ff ff is read as a signed -1 and refused.
    OpenReader negative(hexBytes("ff ff ff ff 00"));
    EXPECT_THROW(negative.reader->readString(), R_ReadingReadException);
    // A length far beyond a small file is refused before anything is allocated.
    OpenReader huge(hexBytes("ff ff ff 7f 61 62"));
    // ff ff ff 7f is 0x7FFFFFFF, the largest positive signed length, with only two bytes after it.
    EXPECT_THROW(huge.reader->readString(), R_ReadingReadException);
    // remaining counts the unread bytes before anything is read. skip(4) over three bytes throws
    // instead of stopping at the end.
    OpenReader skip(hexBytes("00 01 02"));
    EXPECT_EQ(skip.reader->remaining(), 3u);
    EXPECT_THROW(skip.reader->skip(4), R_ReadingReadException);
}

TEST(BinaryReaderTest, IdentifiersAreInternedUpToTheirFirstNul)
{
    OpenReader file(hexBytes("00 00 00 00 05 00 00 00 61 62 00 63 64"   // 0 new: "ab", NUL, "cd"
                             "00 00 00 00"                               // 0 known
                             "05 00 00 00 02 00 00 00 61 62"             // index ignored: appended as 1, "ab"
                             "01 00 00 00") + text(std::string(64, 'q')) // 1 known
    );
    // The first identifier is new at index 0 with the five bytes "ab", NUL, "cd". Only "ab" is
    // interned.
    U_Identifier first = readIdentifier(*file.reader);
    EXPECT_STREQ(first, "ab");
    // A known index returns the same interned pointer, not a copy.
    EXPECT_EQ(readIdentifier(*file.reader), first);
    // The third identifier carries index 5 but is stored as the next entry, 1. Its text "ab"
    // interns to the same pointer as index 0.
    EXPECT_EQ(readIdentifier(*file.reader), first);
    EXPECT_EQ(readIdentifier(*file.reader), first);
    // There are two table entries, 0 and 1, even though both map to one interned pointer. The
    // 64-byte text after the last index is never read.
    EXPECT_EQ(file.reader->dataSet().identifiers.size(), 2u);
}

TEST(BinaryReaderTest, LocationsAndTheirTables)
{
    OpenReader file(hexBytes(R"(
        00 00 00 00  00 00 00 00 02 00 00 00 2f 61 01 00 00 00 61  01 00 00 00 02 00 00 00 00  # loc 0 in file 0
        01 00 00 00  00 00 00 00  03 00 00 00 04 00 00 00 00        # loc 1: file 0 again, bare index
        00 00 00 00                                                 # loc 0 again: same object
        01 00 00 00                                                 # loc 1 known
        00 00 00 00  07 00 00 00 00 00 00 00 04                     # after clearing: loc 0 new, in file 7 (new, cut short)
    )"));
    U_LocationHandle first = readLocation(*file.reader);
    U_LocationHandle second = readLocation(*file.reader);
    U_LocationHandle again = readLocation(*file.reader);
    // A known location index gives back the very object first defined under it.
    EXPECT_EQ(again.get(), first.get());
    EXPECT_NE(second.get(), first.get());
    // Location 1 names file 0 by bare index, so both locations share one filename and the filename
    // table holds a single entry.
    EXPECT_TRUE(locationFilename(first) == locationFilename(second));
    EXPECT_EQ(locationLine(second), 3u);
    EXPECT_EQ(locationColumn(second), 4u);
    EXPECT_EQ(file.reader->dataSet().filenames.size(), 1u);
    // The fourth entry, 01 00 00 00, refers to location 1 as known.
    EXPECT_EQ(readLocation(*file.reader).get(), second.get());

    // After the tables are cleared an index that was known must be defined anew.
    file.reader->clearCaches();
    EXPECT_FALSE(file.reader->dataSet().locations.has(0));
    // has is false for an index that was known before the clear, and false for a negative index.
    EXPECT_FALSE(file.reader->dataSet().locations.has(-1));
    // The bytes left start a new location 0 in new file 7 and run out before that file's texts are
    // complete, so the read throws.
    EXPECT_THROW(readLocation(*file.reader), R_ReadingReadException);
}

TEST(BinaryReaderTest, LocationStoredAtTheIndexItCarries)
{
    // Index 5 defined first (a gap over 0..4), then referred to; the empty
    // slots below it are not locations.
    OpenReader file(hexBytes(R"(
        05 00 00 00  00 00 00 00 02 00 00 00 2f 61 01 00 00 00 61  09 00 00 00 00 00 00 00 00
        05 00 00 00
        02 00 00 00
    )"));
    U_LocationHandle defined = readLocation(*file.reader);
    EXPECT_EQ(locationLine(defined), 9u);
    // Defining index 5 first grows the table to six slots (0 to 5). Slots 0 to 4 stay empty.
    EXPECT_EQ(file.reader->dataSet().locations.size(), 6u);
    EXPECT_EQ(readLocation(*file.reader).get(), defined.get());
    // Index 2 falls in the gap: an empty slot is not a location, so the reference throws.
    EXPECT_THROW(readLocation(*file.reader), R_ReadingReadException);
}

TEST(BinaryReaderTest, LocationIndexGapLargerThanTheFileIsRejected)
{
    // The index ff ff 00 00 is 65535, while only about two dozen bytes follow it.
    OpenReader file(hexBytes("ff ff 00 00  00 00 00 00 02 00 00 00 2f 61 01 00 00 00 61  09 00 00 00 00 00 00 00 00"));
    EXPECT_THROW(readLocation(*file.reader), R_ReadingReadException);
    // The refusal comes before the table is grown to the requested index, so fewer than 1000 slots
    // exist afterwards.
    EXPECT_LT(file.reader->dataSet().locations.size(), 1000u);
}

TEST(BinaryReaderTest, MacroHistoryOfThreeNodes)
{
    // File index 0, new, with full path "/m" and given path "m".
    std::string fileDef = u32(0) + text("/m") + text("m");
    std::string bytes = u32(0) + fileDef + u32(1) + u32(1) + hexBytes("00") + u32(0) + text("A") + hexBytes("01")
                        + u32(1) + u32(0) + u32(2) + u32(1) + hexBytes("00") + u32(1) + text("B") + hexBytes("01")
                        + u32(0) + u32(0) + hexBytes("00");
    OpenReader file(bytes);
    U_RefPtr<U_MacroHistory> history = readMacroHistory(*file.reader);
    ASSERT_TRUE(history.isSet());
    EXPECT_STREQ(history->identifier(), "A");
    EXPECT_EQ(locationLine(history->location()), 1u);
    ASSERT_TRUE(history->parent().isSet());
    EXPECT_STREQ(history->parent()->identifier(), "B");
    const U_RefPtr<U_MacroHistory>& last = history->parent()->parent();
    ASSERT_TRUE(last.isSet());
    EXPECT_STREQ(last->identifier(), "A");
    // The third node's known location 0 is the same object as the first node's location.
    EXPECT_EQ(last->location().get(), history->location().get());
    EXPECT_FALSE(last->parent().isSet());
    // The whole chain is consumed, with no bytes left over.
    EXPECT_TRUE(file.reader->atEnd());
}

TEST(FileExceptionTest, Texts)
{
    // The found version is printed in hex without a prefix, so 1 gives "1" and 0xABCD gives
    // "abcd". Both texts end in a newline.
    EXPECT_STREQ(M_BadErrorFileVersion(1).what(), "Error file has incorrect version: 1. Expected: 9300\n");
    EXPECT_STREQ(M_BadErrorFileVersion(0xABCD).what(), "Error file has incorrect version: abcd. Expected: 9300\n");
    EXPECT_STREQ(M_BadFileOpenException("a/b.err").what(), "Cannot write error file 'a/b.err'.");
    EXPECT_STREQ(M_BadVersionForAppendException(0x7700).what(),
                 "Cannot append to error file with incorrect version.  Error file has version: 7700. Expected: 9300\n");
    EXPECT_STREQ(M_BadInfoTypeException().what(), "unknown error record type in error file");
    EXPECT_STREQ(M_HasListParameterException().what(), "error file has string list parameter");
    EXPECT_STREQ(M_BadIntReadException().what(), "problems reading an int from error file");
    EXPECT_STREQ(M_BadTextReadException().what(), "problems reading a text string from error file");
    EXPECT_STREQ(M_BadIntWriteException().what(), "problems writing an int from error file");
    EXPECT_STREQ(M_BadTextWriteException().what(), "problems writing a text string from error file");
    // M_EOFException reports its own class name as its text.
    EXPECT_STREQ(M_EOFException().what(), "M_EOFException");
    EXPECT_STREQ(R_WritingException().what(), "Problems writing binary file.");
    EXPECT_STREQ(R_ReadingException().what(), "Problems reading binary file.");
    // The read exception appends the errno and its strerror text. The expected string is built at
    // run time because that text comes from the C library.
    std::string zero = std::string("Problems reading binary file. errno (0): ") + std::strerror(0);
    EXPECT_EQ(R_ReadingReadException(0).what(), zero);
    // The EOF variant says "at eof" and carries the errno it was given, here 5.
    EXPECT_EQ(R_ReadingEOFException(5).what(),
              std::string("Problems reading binary file at eof. errno (5): ") + std::strerror(5));

    // All are user errors, reported by their own text; the base reports the
    // process-wide text.
    M_ErrorFileException base;
    // An exception of the base type with no cause gives the generic user-exception text.
    EXPECT_STREQ(base.what(), "UserException: don't know cause");
    std::ostringstream out;
    // Through a U_UserException reference, print writes the derived exception's own text, with no
    // newline added.
    const U_UserException& asUser = M_BadFileOpenException("x");
    asUser.print(out);
    EXPECT_EQ(out.str(), "Cannot write error file 'x'.");
}

TEST(BinaryReaderTest, LocationIndexGapsAreBoundedInTotal)
{
    // Each gap alone is allowed (at most 2^20 slots, paid for by the bytes
    // still to come), but the empty slots of one block add up: a file must
    // not be able to grow the table by 2^20 entries per definition.
    const std::uint32_t limit = 1u << 20;
    auto definition = [](std::uint32_t index, bool newFile) {
        return u32(index) + (newFile ? u32(0) + text("/a") + text("a") : u32(0)) + u32(9) + u32(0)
               + hexBytes("00");
    };
    // More than 2^20 trailing bytes, so the bound that each gap is paid for by the bytes still to
    // come never applies, and only the total is tested.
    const std::string padding(limit + 64, 'p');

    // Two gaps of 2^19: 2^20 empty slots in all, accepted.
    {
        // Index 2^19 leaves slots 0 to 2^19 - 1 empty. Index 2^20 + 1 leaves slots 2^19 + 1 to
        // 2^20 empty, another 2^19. That is exactly 2^20 in all, which gives a table of 2^20 + 2
        // slots.
        OpenReader file(definition(limit / 2, true) + definition(limit + 1, false) + padding);
        EXPECT_EQ(locationLine(readLocation(*file.reader)), 9u);
        EXPECT_EQ(locationLine(readLocation(*file.reader)), 9u);
        EXPECT_EQ(file.reader->dataSet().locations.size(), limit + 2u);
    }
    // Two gaps of 2^20: the second one is refused.
    {
        // Index 2^20 alone uses the whole allowance of 2^20 empty slots, so the 2^20 more below
        // 2^21 + 1 exceed it.
        OpenReader file(definition(limit, true) + definition(2 * limit + 1, false) + padding);
        EXPECT_EQ(locationLine(readLocation(*file.reader)), 9u);
        EXPECT_THROW(readLocation(*file.reader), R_ReadingReadException);
        // The refused definition has not grown the table past the first definition's 2^20 + 1
        // slots.
        EXPECT_LE(file.reader->dataSet().locations.size(), limit + 1u);
    }
    // A block start empties the table and its count of empty slots.
    {
        // Both definitions define file 0 anew, which the second can do only because clearCaches
        // also emptied the filename table.
        OpenReader file(definition(limit, true) + definition(limit, true) + padding);
        EXPECT_EQ(locationLine(readLocation(*file.reader)), 9u);
        file.reader->clearCaches();
        EXPECT_EQ(locationLine(readLocation(*file.reader)), 9u);
    }
}

TEST(BinaryReaderTest, LocationTableHoldsItsLocationsAcrossGrowthAndLetsGoOnClear)
{
    // Far more slots than one step of growth, with gaps, marks and depths.
    R_ReaderLocData table;
    U_LocationHandle location = createLocation(U_Filename("/t/a.c", "a.c"), 1, 1);
    // The reference count before the table holds anything, so that each stored slot can be counted
    // as one more reference.
    const std::uint32_t baseCount = location->refCount();
    const std::int32_t last = 19998;  // the last index stored
    // Every third index from 0 to 19998 is stored: 6667 locations, each with a depth of 1 + index
    // % 100.
    for (std::int32_t index = 0; index <= last; index += 3) {
        table.begin(index);
        EXPECT_TRUE(table.inProgress(index));
        EXPECT_FALSE(table.has(index));
        table.set(index, location, 1 + static_cast<std::uint32_t>(index) % 100);
    }
    // begin marks an index as being defined without growing size: size stays at 19999.
    table.begin(last + 5000);  // marked, not yet defined
    EXPECT_EQ(table.size(), static_cast<std::size_t>(last) + 1);
    // A gap is measured from the highest marked index, not from size: 24998 is marked, so 25008
    // has nine empty slots below it (24999 to 25007).
    EXPECT_EQ(table.gapBefore(last + 5010), 9u);
    // The count is 6666 gaps of two between stored indices (13332), plus the 4999 slots from 19999
    // to 24997 that the begin at 24998 counted.
    EXPECT_EQ(table.gapSlots(), static_cast<std::uint64_t>(last / 3 * 2 + 4999));
    // Each stored slot holds one reference: 19998 / 3 + 1 = 6667 more.
    EXPECT_EQ(location->refCount(), baseCount + last / 3 + 1);
    for (std::int32_t index = 0; index <= last; ++index) {
        ASSERT_EQ(table.get(index).isSet(), index % 3 == 0) << index;
        if (index % 3 == 0) {
            EXPECT_EQ(table.depthAt(index), 1 + static_cast<std::uint32_t>(index) % 100);
        }
        // set ends the in-progress mark that begin made for that index.
        EXPECT_FALSE(table.inProgress(index));
    }
    EXPECT_TRUE(table.inProgress(last + 5000));

    table.clear();
    // clear drops every reference the table held and empties the marks and the gap count.
    EXPECT_EQ(location->refCount(), baseCount);
    EXPECT_EQ(table.size(), 0u);
    EXPECT_EQ(table.gapSlots(), 0u);
    EXPECT_FALSE(table.inProgress(last + 5000));
    EXPECT_FALSE(table.inProgress(0));
    // The slots kept for the next block start empty.
    table.set(2, location);
    EXPECT_FALSE(table.get(0).isSet());
    EXPECT_FALSE(table.inProgress(0));
    EXPECT_EQ(table.depthAt(0), 0u);
    // The two empty slots below index 2 are counted again from zero, and slot 0 reads as unset
    // with depth 0.
    EXPECT_EQ(table.gapSlots(), 2u);
}

// The example's diagnostics-file generator: its description format, and the
// bytes it writes, checked against the format's tables written out by hand.

#include "tools/ErrDescription.h"
#include "tools/ErrFileGeneration.h"

#include "../diagnostics/file_test_support.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace filetest;

namespace {

// Collects every file of a description; reusing one DescribedErrFile is fine because next clears
// it before filling it.
std::vector<DescribedErrFile> readAll(const std::string& text)
{
    std::istringstream input(text);
    ErrDescriptionReader reader(input, "d.txt");
    std::vector<DescribedErrFile> files;
    DescribedErrFile file;
    while (reader.next(file)) files.push_back(file);
    return files;
}

} // namespace

TEST(ErrDescriptionTest, SourcesSplitTheDiagnostics)
{
    // The comment line and the empty line are skipped, the trailing blank and the "\r" of a CRLF
    // line are trimmed, and "source  c:/w/c.c " trims down to its path.
    auto files = readAll("# a comment\n"
                         "\n"
                         "source src/a.c\n"
                         "src/a.c:12:5:1234 the text, with  blanks \n"
                         "inc/u.h:3:0:77\r\n"
                         "source src/b.c\n"
                         "source  c:/w/c.c \n"
                         "c:/w/c.c:1:2:3\n");
    // src/b.c has no diagnostics: the "source" line after it ends it at once.
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0].source, "src/a.c");
    ASSERT_EQ(files[0].diagnostics.size(), 2u);
    const DescribedDiagnostic& first = files[0].diagnostics[0];
    EXPECT_EQ(first.file, "src/a.c");
    EXPECT_EQ(first.line, 12u);
    EXPECT_EQ(first.column, 5u);
    EXPECT_EQ(first.message, 1234u);
    EXPECT_TRUE(first.hasText);
    // Only the whole line is trimmed, so the double blank inside the text survives.
    EXPECT_EQ(first.text, "the text, with  blanks");
    const DescribedDiagnostic& second = files[0].diagnostics[1];
    EXPECT_EQ(second.file, "inc/u.h");
    EXPECT_EQ(second.column, 0u);
    EXPECT_FALSE(second.hasText);
    EXPECT_EQ(files[1].source, "src/b.c");
    EXPECT_TRUE(files[1].diagnostics.empty());
    EXPECT_EQ(files[2].source, "c:/w/c.c");
    ASSERT_EQ(files[2].diagnostics.size(), 1u);
    // Only the last three colons split the place, so the drive colon stays in the file name.
    EXPECT_EQ(files[2].diagnostics[0].file, "c:/w/c.c");
    EXPECT_EQ(files[2].diagnostics[0].message, 3u);
}

TEST(ErrDescriptionTest, EmptyDescriptionHasNoFile)
{
    // No "source" line means nothing started, so the first next returns false.
    EXPECT_TRUE(readAll("").empty());
    EXPECT_TRUE(readAll("# nothing\n\n").empty());
}

TEST(ErrDescriptionTest, BadLinesNameTheirLine)
{
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"a.c:1:1:1\n", "d.txt:1: a diagnostic before the first 'source' line"},
        {"source\n", "d.txt:1: 'source' needs a path"},
        {"source a.c\na.c:1:1\n", "d.txt:2: expected <file>:<line>:<column>:<message> [text]"},
        {"source a.c\n:1:1:1\n", "d.txt:2: expected <file>:<line>:<column>:<message> [text]"},
        {"source a.c\n\na.c:x:1:1\n", "d.txt:3: bad line number 'x'"},
        {"source a.c\na.c:1:-1:1\n", "d.txt:2: bad column '-1'"},
        {"source a.c\na.c:1:1:4294967296\n", "d.txt:2: bad message number '4294967296'"},
        {"source a.c\na.c:1:1:\n", "d.txt:2: bad message number ''"},
    };
    // readAll must throw; ADD_FAILURE is only reached when it returns normally.
    for (const Case& c : cases) {
        try {
            readAll(c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const ErrDescriptionError& error) {
            EXPECT_EQ(std::string(error.what()), c.message) << c.text;
        }
    }
}

// Two diagnostics in two files: every byte but the check values (the C
// library's rand() modulo 9999, XOR the message number) is fixed.
TEST(ErrFileGenerationTest, WritesTheFormatsBytes)
{
    TempDir dir;
    std::string source = dir.file("m.c");
    std::string header = dir.file("i.h");
    DescribedErrFile file;
    file.source = source;
    file.diagnostics.push_back({source, 10, 2, 1000, true, "hello"});
    file.diagnostics.push_back({header, 3, 0, 77, false, ""});
    // Repeats the first diagnostic's file, line, column and message without text, so the third
    // record shows a file already written being referred to again.
    file.diagnostics.push_back({source, 10, 2, 1000, false, ""});

    std::string written = writeDescribedErrFile(file, dir.path());
    EXPECT_EQ(written, dir.file("m.c.err"));
    std::string bytes = readFile(written);

    std::string expected = hexBytes("00 93 00 00  00 00 00 00"   // version 0x9300, second word 0
                                    "01 00 00 00 00")            // block start, n = 0
                           + hexBytes("08 00 00 00 00 00 00 00 00") // diagnostic: location 0, file 0 (new)
                           + text(source) + text(source)            //   full path, path as named
                           + hexBytes("0a 00 00 00 02 00 00 00 00"  //   line 10, column 2, no context
                                      "e8 03 00 00 00 00 00 00 00 00 00 00" // message 1000, flags, fourth
                                      "01 00 00 00 01")             //   one parameter: text
                           + text("hello");
    std::size_t firstCheck = expected.size();
    expected += "????"
                + hexBytes("08 01 00 00 00 01 00 00 00")  // diagnostic: location 1, file 1 (new)
                + text(header) + text(header)
                + hexBytes("03 00 00 00 00 00 00 00 00"    // line 3, no column, no context
                           "4d 00 00 00 00 00 00 00 00 00 00 00"  // message 77, flags, fourth
                           "00 00 00 00");                 // no parameter
    std::size_t secondCheck = expected.size();
    expected += "????"
                + hexBytes("08 02 00 00 00 00 00 00 00")   // a new location object in file 0 (known)
                + hexBytes("0a 00 00 00 02 00 00 00 00"
                           "e8 03 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
    std::size_t thirdCheck = expected.size();
    expected += "????";

    ASSERT_EQ(bytes.size(), expected.size()) << toHex(bytes);
    for (std::size_t at : {firstCheck, secondCheck, thirdCheck}) {
        std::uint32_t check = 0;
        // Reads the check little-endian, from the highest byte down: bytes 01 02 00 00 give
        // 0x0201, which is 513.
        for (int i = 3; i >= 0; --i) check = check * 256 + static_cast<unsigned char>(bytes[at + i]);
        // The second check follows the diagnostic of message 77; the other two follow message
        // 1000.
        std::uint32_t message = at == secondCheck ? 77 : 1000;
        EXPECT_LT(check ^ message, 9999u);
        // Copying the written check into the expected bytes makes the final comparison cover every
        // other byte exactly.
        expected.replace(at, 4, bytes.substr(at, 4));
    }
    // Compared as hex so that a mismatch prints readably.
    EXPECT_EQ(toHex(bytes), toHex(expected));
}

TEST(ErrFileGenerationTest, MissingOutputDirectoryFails)
{
    TempDir dir;
    DescribedErrFile file;
    file.source = dir.file("m.c");
    // "no/such" does not exist inside the fresh temporary directory, so the file cannot be
    // created.
    EXPECT_ANY_THROW(writeDescribedErrFile(file, dir.file("no/such")));
}

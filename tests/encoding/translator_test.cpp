// The translator's sources and sinks, the encoding names and the
// (target, source) dispatch with its invalid pairs.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>

#include "ConversionHelpers.h"
#include "encoding/FileDestination.h"
#include "encoding/FileSource.h"
#include "encoding/StreamDestination.h"
#include "encoding/StreamSource.h"

using namespace enctest;

namespace {

// Reads until Get returns endOfSource, keeping the low byte of each value, so NUL and 0xFF bytes
// are kept as data.
std::string drain(Source& source)
{
    std::string out;
    for (std::uint32_t c = source.Get(); c != endOfSource; c = source.Get())
        out.push_back(static_cast<char>(c));
    return out;
}

// Returns the file's whole content as raw bytes, or an empty string when the file cannot be
// opened.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes `content` in binary mode, replacing whatever the file held; the file is closed when `out`
// goes.
void writeFile(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary);
    out << content;
}

}  // namespace

TEST(EncodingNames, NamesAndShortNames)
{
    const char* names[] = {"eceInvalid", "eceNone", "eceEUC", "eceSJIS", "eceOldJIS", "eceNewJIS", "eceNECJIS", "eceUTF"};
    // The names are indexed by the enum's value 0 to 7; values outside that range, such as 9 and
    // -1, all give "Unknown Endcoding Kind", spelled as the code returns it.
    for (int kind = 0; kind < 8; ++kind)
        EXPECT_EQ(encodingName(static_cast<EncodingKind>(kind)), names[kind]);
    EXPECT_EQ(encodingName(static_cast<EncodingKind>(9)), "Unknown Endcoding Kind");
    EXPECT_EQ(encodingName(static_cast<EncodingKind>(-1)), "Unknown Endcoding Kind");

    struct {
        const char* name;
        EncodingKind kind;
    } cases[] = {{nullptr, eceNone}, {"ASC", eceNone}, {"EUC", eceEUC}, {"NEWJ", eceNewJIS}, {"OLDJ", eceOldJIS},
                 {"NECJ", eceNECJIS}, {"SJ", eceSJIS}, {"UTF", eceUTF}, {"euc", eceInvalid}, {"", eceInvalid},
                 {"SJIS", eceInvalid}};
    // A null name means eceNone. Otherwise matching is exact and case-sensitive, so "euc", "SJIS"
    // and "" are all eceInvalid.
    for (const auto& c : cases)
        EXPECT_EQ(encodingFromName(c.name), c.kind) << (c.name ? c.name : "null");

    testing::internal::CaptureStdout();
    // "LOC" still maps to eceUTF, but it also prints a note on stdout.
    EXPECT_EQ(encodingFromName("LOC"), eceUTF);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "*** FAIL: LOC will be deleted for the final release - only keeping to aid short term testing\n");
}

TEST(StringSource, StopsAtNulAndStepsBack)
{
    StringSource source;
    // The explicit length 5 keeps the NUL in the text; reading stops there, so "cd" is never
    // handed out.
    source.setText(CowString("ab\0cd", 5));
    EXPECT_EQ(source.Get(), 'a');
    source.unget('a');
    EXPECT_EQ(source.Get(), 'a');
    EXPECT_EQ(source.Get(), 'b');
    EXPECT_EQ(source.Get(), endOfSource);
    // The end marker did not advance; pushing it back must not hand out 'b'
    // again (a converter doing so would loop for ever).
    source.unget(endOfSource);
    EXPECT_EQ(source.Get(), endOfSource);
    // setText starts reading again from the start of the new text.
    source.setText(CowString("x"));
    source.unget('x');  // at the start: stays there
    EXPECT_EQ(drain(source), "x");
    // After close, Get gives endOfSource.
    source.close();
    EXPECT_EQ(source.Get(), endOfSource);
}

TEST(Sinks, CollectAndWriteIntegers)
{
    StringDestination text;
    text.put('a');
    // The sink keeps only the low byte, so 0x1B0 is stored as 0xB0.
    text.put(0x1B0);  // only the low byte
    text.putString(CowString("cd"));
    text.putInt(0x41424344);  // does nothing here
    // The literal is split so that "\xB0" does not take the following 'c' and 'd' as further hex
    // digits.
    EXPECT_EQ(std::string(text.text().c_str()), "a\xB0" "cd");
    text.setText(CowString("new"));
    EXPECT_STREQ(text.text().c_str(), "new");

    std::ostringstream stream;
    StreamDestination streamSink(&stream);
    // 0x41424344 comes out as "ABCD" on a stream.
    streamSink.putInt(0x41424344);  // most significant byte first
    streamSink.put('e');
    streamSink.putString(CowString("fg"));
    EXPECT_EQ(stream.str(), "ABCDefg");
    // A destination built without a stream takes these calls and writes nothing.
    StreamDestination nowhere;
    nowhere.put('x');
    nowhere.putInt(1);
    nowhere.putString(CowString("x"));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("ints").toStdString();
    FileDestination file;
    ASSERT_TRUE(file.open(CowString(path.c_str())));
    // The same value comes out as "DCBA" in a file, the opposite byte order to StreamDestination.
    file.putInt(0x41424344);  // least significant byte first
    file.put('e');
    file.putString(CowString("fg"));
    file.close();
    EXPECT_TRUE(file.good());
    EXPECT_EQ(readFile(path), "DCBAefg");
    // Opening fails when the parent directory is missing. Later puts then write nothing, and
    // attach(nullptr) fails too.
    EXPECT_FALSE(file.open(CowString((dir.path() + "/missing/x").toStdString().c_str())));
    file.put('x');  // no file: nothing happens
    EXPECT_FALSE(file.attach(nullptr));
}

TEST(FileSource, ReadsToTheEndWhateverErrnoSays)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("in").toStdString();
    const std::string content = bytes({'a', 0, 0xFF, 0xB0, 0xA1, '\n'});
    writeFile(path, content);

    FileSource source;
    // errno is set to unrelated values before open and Get, to show that a stale errno neither
    // fails the open nor ends the reading.
    errno = ENOENT;  // left over from an earlier call
    ASSERT_TRUE(source.open(CowString(path.c_str())));
    errno = EINTR;
    EXPECT_EQ(source.Get(), 'a');
    source.unget('a');
    // Hex strings make any mismatch readable. The ungot 'a' is read again first, so the whole file
    // comes back.
    EXPECT_EQ(hex(drain(source)), hex(content));  // NUL bytes are data here
    EXPECT_EQ(source.Get(), endOfSource);
    source.close();
    EXPECT_EQ(source.Get(), endOfSource);

    // A missing file fails to open, and Get on it then gives endOfSource.
    FileSource missing;
    EXPECT_FALSE(missing.open(CowString((dir.path() + "/none").toStdString().c_str())));
    EXPECT_EQ(missing.Get(), endOfSource);
}

TEST(Translator, ConvertsFileToFileAcrossBlockBoundaries)
{
    // Characters and sound-mark lookaheads that straddle the readers'
    // 64 KiB blocks convert as they do anywhere else.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string in = dir.filePath("in.euc").toStdString();
    const std::string out = dir.filePath("out.jis").toStdString();
    // Moving the start from 65530 to 65540 makes the 64 KiB boundary (65536) fall before, inside
    // and after each byte of the ten-byte sequence.
    for (int offset = 65530; offset <= 65540; ++offset) {
        const std::string euc = std::string(static_cast<std::size_t>(offset), 'a') +
                                bytes({0x8E, 0xB6, 0x8E, 0xDE, 0x8E, 0xB1, 0x8E, 0xB1, 0xB0, 0xA1}) + "z";
        writeFile(in, euc);
        FileSource source;
        FileDestination destination;
        ASSERT_TRUE(source.open(CowString(in.c_str())));
        ASSERT_TRUE(destination.open(CowString(out.c_str())));
        // The source's encoding comes first and the target's second.
        translateEncoding(source, destination, eceEUC, eceNewJIS);
        // The destination is closed before the output file is read back.
        destination.close();
        // The half-width kana followed by its sound mark becomes one full-width character, so five
        // EUC characters come out as four JIS ones. Output then returns to single-byte text with
        // ESC ( J before 'z'.
        EXPECT_EQ(readFile(out), std::string(static_cast<std::size_t>(offset), 'a') + "\x1b$B%,%\"%\"0!\x1b(Jz")
            << offset;
    }
}

TEST(Translator, PlaneTwoWithoutShiftJisFormKeepsTheRestOfTheFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string in = dir.filePath("in").toStdString();
    const std::string out = dir.filePath("out.sjis").toStdString();
    const struct {
        EncodingKind from;
        std::string input;
        std::string expected;
    } cases[] = {
        {eceEUC, bytes({0x41, 0x8F, 0xC7, 0xA2, 0x62, 0x63}), "A?bc"},
        {eceNewJIS, bytes({0x1B, 0x24, 0x28, 0x50, 0x47, 0x4F, 0x1B, 0x28, 0x42, 0x41, 0x42}), "?AB"},
    };
    for (const auto& c : cases) {
        writeFile(in, c.input);
        FileSource source;
        FileDestination destination;
        ASSERT_TRUE(source.open(CowString(in.c_str())));
        ASSERT_TRUE(destination.open(CowString(out.c_str())));
        translateEncoding(source, destination, c.from, eceSJIS);
        destination.close();
        EXPECT_EQ(hex(readFile(out)), hex(c.expected)) << hex(c.input);
    }
}

TEST(Translator, StreamsInAndOut)
{
    // 0x88 0x9F becomes the EUC pair 0xB0 0xA1, and the half-width 0xB1 gains EUC's 0x8E lead.
    std::istringstream input(bytes({0x88, 0x9F, 'x', 0xB1}));
    std::ostringstream output;
    StreamSource source(&input);
    StreamDestination destination(&output);
    translateEncoding(source, destination, eceSJIS, eceEUC);
    EXPECT_EQ(hex(output.str()), hex(bytes({0xB0, 0xA1, 'x', 0x8E, 0xB1})));

    std::istringstream few("ab");
    StreamSource stepping(&few);
    EXPECT_EQ(stepping.Get(), 'a');
    // unget on a stream source hands the same byte out again on the next Get.
    stepping.unget('a');
    EXPECT_EQ(drain(stepping), "ab");
    // A stream source built without a stream is at its end at once.
    StreamSource none;
    EXPECT_EQ(none.Get(), endOfSource);
}

TEST(Translator, InvalidPairsAreCopiedWithANote)
{
    struct {
        EncodingKind from, to;
        const char* note;
    } cases[] = {
        {eceEUC, eceUTF, "Translation for invalid encodings: eceEUC to eceUTF, performing binary copy.\n"},
        {eceInvalid, eceSJIS, "Translation for invalid encodings: eceInvalid to eceSJIS, performing binary copy.\n"},
        {eceSJIS, static_cast<EncodingKind>(12),
         "Translation for invalid encodings: eceSJIS to Unknown Endcoding Kind, performing binary copy.\n"},
    };
    // Each invalid pair prints a note on stdout naming both encodings, even for an empty text, and
    // the bytes are copied unchanged.
    for (const auto& c : cases) {
        for (const std::string& text : {bytes({0xB0, 0xA1, 0x8E}), std::string()}) {
            testing::internal::CaptureStdout();
            const std::string result = translate(text, c.from, c.to);
            EXPECT_EQ(testing::internal::GetCapturedStdout(), c.note);
            EXPECT_EQ(result, text);
        }
    }
    // Every pair of eceNone through eceNECJIS turns an empty text into an empty result.
    for (int from = 1; from <= 6; ++from)
        for (int to = 1; to <= 6; ++to)
            EXPECT_EQ(translate("", static_cast<EncodingKind>(from), static_cast<EncodingKind>(to)), "");
}

// The configuration-file reader: line reading, variable substitution and
// the settings sections, on files written byte for byte.

#include "config/configfile/ConfigFile.h"
#include "config/configfile/ConfigLineReader.h"
#include "config/configfile/ConfigSectionTable.h"
#include "config/configfile/VariableSubstitution.h"
#include "platform/FileSystem.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A temporary file holding `bytes`, rewound for reading; closed by the owner.
struct ScratchFile {
    // std::tmpfile gives a file removed once closed. The destructor closes it, so reads must
    // finish before the ScratchFile goes out of scope.
    std::FILE* file;
    explicit ScratchFile(const std::string& bytes) : file(std::tmpfile())
    {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::rewind(file);
    }
    ~ScratchFile() { std::fclose(file); }
};

// Collects lines until readConfigLine returns false. Each line keeps its newline, except an
// unterminated last line.
std::vector<std::string> allLines(const std::string& bytes)
{
    ScratchFile f(bytes);
    std::vector<std::string> lines;
    std::string line;
    while (readConfigLine(line, f.file)) lines.push_back(line);
    return lines;
}

// The value entries of section `name` in `table`.
const ConfigSectionTable* sectionValues(const ConfigSectionTable* table, const char* name)
{
    // Walks the table up to the cekEnd entry. A section header, plain or options, is followed by
    // its value entries, so e + 1 is the first value; an unknown name gives null.
    for (const ConfigSectionTable* e = table; e->kind != cekEnd; ++e)
        if ((e->kind == cekSection || e->kind == cekOptionsSection) && std::strcmp(e->name, name) == 0) return e + 1;
    return nullptr;
}

class EnvGuard {
public:
    // Records whether the variable existed and its old value. A null value unsets it, and the
    // destructor restores the old value or unsets it again.
    EnvGuard(const char* name, const char* value) : m_name(name)
    {
        const char* old = getEnv(name);
        m_had = old != nullptr;
        if (old) m_old = old;
        setEnv(name, value);
    }
    ~EnvGuard() { setEnv(m_name, m_had ? m_old.c_str() : nullptr); }

private:
    std::string m_name, m_old;
    bool m_had = false;
};

} // namespace

TEST(FrameConfigLine, ReadsLinesOfAnyLengthWhole)
{
    // A 100000-character line shows that no fixed buffer cuts a line short.
    std::string longLine(100000, 'x');
    std::vector<std::string> lines = allLines(longLine + "\n" + "short\n" + "last");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], longLine + "\n");
    EXPECT_EQ(lines[1], "short\n");
    EXPECT_EQ(lines[2], "last");
}

// A backslash-newline pair is removed and the next line joined, with CR LF read as LF. A lone CR
// stays, and a continuation on the last line is kept as read.
TEST(FrameConfigLine, JoinsContinuationsAndReadsCrLfAsLf)
{
    struct Case {
        const char* bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"a\\\nb\\\nc\n", {"abc\n"}},
        {"a\\\r\nb\r\nc\r\n", {"ab\n", "c\n"}},
        {"cr\ronly\n", {"cr\ronly\n"}},
        {"\\\nx\n", {"x\n"}},           // a line of just "\" and newline is joined
        {"end\\\n", {"end\\\n"}},      // continuation on the last line: kept as read
        {"a\\\n\n", {"a\n"}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(allLines(c.bytes), c.lines) << c.bytes;
}

TEST(FrameConfigLine, JoinsLongContinuedLinesWithoutCutting)
{
    std::string part(5000, 'p');
    // Three 5000-character parts joined into one 15000-character line plus a newline.
    std::vector<std::string> lines = allLines(part + "\\\n" + part + "\\\n" + part + "\n");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], part + part + part + "\n");
}

// The three flags are stop, substitute and escapes. With stop set, the trailing newline is
// dropped; unset keeps it. substitute false leaves $HOME as written, and escapes false keeps
// backslashes. Unset variables become empty, and a "$" before a non-name character or at the end
// is dropped.
TEST(FrameSubstitution, ReplacesVariablesAndEscapes)
{
    EnvGuard home("HOME", "C:/u");
    EnvGuard unset("FRAME_TEST_UNSET", nullptr);
    struct Case {
        const char* in;
        bool stop, substitute, escapes;
        const char* out;
    } cases[] = {
        {"$HOME/x\n", true, true, true, "C:/u/x"},
        {"${HOME}x\n", true, true, true, "C:/ux"},
        {"a$$b\n", true, true, true, "a$b"},
        {"a\\tb\n", true, true, true, "a\tb"},
        {"a\\nb\\\\c\\$HOME\n", true, true, true, "a\nb\\c$HOME"},
        {"$FRAME_TEST_UNSET.x\n", true, true, true, ".x"},
        {"$-x\n", true, true, true, "-x"},
        {"$HOME\n", true, false, true, "$HOME"},
        {"\n", true, true, true, ""},
        {"a\\$HOME b\n", false, true, false, "a\\C:/u b\n"},  // word-reader mode: whole line, no escapes
        {"tail\\", true, true, true, "tail\\"},                // "\" as the last character
        {"tail\\\n", true, true, true, "tail\\"},
        {"x$", true, true, true, "x"},
        {"x$$", false, true, false, "x$"},
    };
    for (const Case& c : cases) {
        std::string line = c.in;
        substituteVariables(line, c.stop, c.substitute, c.escapes);
        EXPECT_EQ(line, c.out) << c.in;
    }
}

// On a brace with no closing "}", the error and the line are printed, the text before "$" is kept
// and the rest is dropped. With stop unset the newline survives, so the result is "a\n".
TEST(FrameSubstitution, BadlyFormedBraceReportsAndDropsTheRest)
{
    EnvGuard home("HOME", "/h");
    struct Case {
        const char* in;
        bool stop;
        const char* out;
        const char* printed;
    } cases[] = {
        {"a${HOME b\n", true, "a", "\nERROR: Badly formed variable substitution:\n\ta${HOME b\n\n"},
        {"a${HOME b\n", false, "a\n", "\nERROR: Badly formed variable substitution:\n\ta${HOME b\n\n"},
        {"a${HOME", true, "a", "\nERROR: Badly formed variable substitution:\n\ta${HOME\n"},
        {"a${", false, "a", "\nERROR: Badly formed variable substitution:\n\ta${\n"},
    };
    for (const Case& c : cases) {
        std::string line = c.in;
        testing::internal::CaptureStdout();
        substituteVariables(line, c.stop, true, true);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed) << c.in;
        EXPECT_EQ(line, c.out) << c.in;
    }
}

// The result has 1000 + 3000 + 3000 = 7000 characters, both forms of the variable expanded in
// full.
TEST(FrameSubstitution, LongValuesAreNotCut)
{
    std::string value(3000, 'v');
    EnvGuard big("FRAME_TEST_BIG", value.c_str());
    std::string line = std::string(1000, 'a') + "$FRAME_TEST_BIG${FRAME_TEST_BIG}\n";
    substituteVariables(line, true, true, true);
    EXPECT_EQ(line, std::string(1000, 'a') + value + value);
}

// The section name must be a prefix of the line's word, ignoring case: "#optionsX" matches
// options, while "#he" is too short for help. A failed lookup leaves keep unchanged and prints the
// error.
TEST(FrameConfigSections, FindsSectionsByPrefixIgnoringCase)
{
    const ConfigSectionTable* table = configSectionTableKVCPP();
    bool keep = false;
    EXPECT_EQ(findConfigSection("#HELP\n", table, keep), sectionValues(table, "help"));
    EXPECT_TRUE(keep);
    EXPECT_EQ(findConfigSection("#optionsX\n", table, keep), sectionValues(table, "options"));
    EXPECT_FALSE(keep);
    keep = true;
    testing::internal::CaptureStdout();
    EXPECT_EQ(findConfigSection("#he\n", table, keep), nullptr);
    EXPECT_EQ(findConfigSection("#\n", table, keep), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nERROR: Unknown section #he\n\nERROR: Unknown section #\n");
    EXPECT_TRUE(keep);
    EXPECT_EQ(configSectionTableForRow(0), configSectionTableKVCPP());
    EXPECT_EQ(configSectionTableForRow(2), configSectionTableKVD());
    EXPECT_EQ(configSectionTableForRow(-1), nullptr);
}

TEST(FrameConfigSections, ReadsSettingsUpToTheOptionsLine)
{
    EnvGuard home("HOME", "C:/u");
    const ConfigSectionTable* table = configSectionTableKVCPP();
    const ConfigSectionTable* messages = sectionValues(table, "messages");
    const ConfigSectionTable* internal = sectionValues(table, "internal");
    *internal->integers = 7;
    ScratchFile f("* comment\r\n"
                  "#messages\r\n"
                  "$HOME/x\r\n"
                  "\r\n"
                  "two \\\r\n"
                  "joined\r\n"
                  "fourth\r\n"
                  "fifth\r\n"
                  "#internal\n"
                  "no number\n"
                  "#nosuch\n"
                  "dropped\n"
                  "#help\n"
                  "first help\n"
                  "#Options\n"
                  "-echo after\n");
    testing::internal::CaptureStdout();
    // The messages section takes three lines, the empty one as "" and the continued one joined, so
    // "fourth" and "fifth" are reported. "dropped" under the unknown section is skipped silently.
    // Reading stops after the "#Options" line, leaving "-echo after" unread.
    readConfigPart(f.file, table, true);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\nERROR: Unexpected configuration data: fourth\n\n"
              "\nERROR: Unexpected configuration data: fifth\n\n"
              "\nERROR: Unknown section #nosuch\n");
    ASSERT_TRUE(messages[0].strings->has_value());
    EXPECT_EQ(**messages[0].strings, "C:/u/x");
    EXPECT_EQ(**messages[1].strings, "");
    EXPECT_EQ(**messages[2].strings, "two joined");
    EXPECT_EQ(*internal->integers, 7);
    EXPECT_EQ(*configHelpLines()[0], "first help");
    EXPECT_FALSE(configHelpLines()[1].has_value());
    std::string rest;
    ASSERT_TRUE(readConfigLine(rest, f.file));
    EXPECT_EQ(rest, "-echo after\n");
}

TEST(FrameConfigSections, ArraysAndNumbersFillInOrder)
{
    const ConfigSectionTable* table = configSectionTableKVC();
    const ConfigSectionTable* general = sectionValues(table, "general");
    const ConfigSectionTable* format = sectionValues(table, "format");
    // " 12" reads as 12, "-3 x" as -3 with the rest ignored, and "+4" as 4. 99999999999 is clamped
    // to 2147483647, the empty line is not reported, and format takes f1 and f2 while f3 is
    // reported.
    ScratchFile f("#general\n 12\n-3 x\n+4\n99999999999\n\n#format\nf1\nf2\nf3\n");
    testing::internal::CaptureStdout();
    readConfigPart(f.file, table, false);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nERROR: Unexpected configuration data: f3\n\n");
    EXPECT_EQ(*general[0].integers, 12);
    EXPECT_EQ(*general[1].integers, -3);
    EXPECT_EQ(*general[2].integers, 4);
    EXPECT_EQ(*general[3].integers, 2147483647);
    EXPECT_EQ(format[0].kind, cekStringArray);
    EXPECT_EQ(*format[0].strings[0], "f1");
    EXPECT_EQ(*format[1].strings[0], "f2");
}

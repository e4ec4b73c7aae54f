// File-name replacements: entries, the loader and the quote-stripping value.

#include "driver/suppress/FilenameReplacements.h"

#include "tests/config/options_support.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace options_test;

namespace {

TEST(FilenameReplacements, Entries)
{
    // One variable is given a value and the other is unset, so an entry that names a variable can
    // be tested both ways.
    setEnv("SEDIMARK_TEST_SRC", "/home/me/src");
    setEnv("SEDIMARK_TEST_UNSET", nullptr);
    struct Case {
        std::vector<std::string> entries;
        FilenameReplacements table;
    };
    // Each entry "NAME=path" maps the path to the name. The split is at the first '=', so "A=B=C"
    // gives name A and path "B=C". An entry with no '=' takes its path from the environment
    // variable of that name, and an unset variable or an empty entry adds nothing. A later name
    // for the same path replaces the earlier one.
    const std::vector<Case> cases = {
        {{"SRC=/work/src"}, {{"/work/src", "SRC"}}},
        {{"A=B=C"}, {{"B=C", "A"}}},
        {{"=/p", "N="}, {{"/p", ""}, {"", "N"}}},
        {{"SEDIMARK_TEST_SRC"}, {{"/home/me/src", "SEDIMARK_TEST_SRC"}}},
        {{"SEDIMARK_TEST_UNSET", ""}, {}},
        {{"ONE=/same", "TWO=/same"}, {{"/same", "TWO"}}},
    };
    for (const Case& c : cases) {
        FilenameReplacements table;
        for (const std::string& entry : c.entries)
            parseFilenameReplacement(table, entry);
        EXPECT_EQ(table, c.table) << c.entries.front();
    }
}

TEST(FilenameReplacements, LoadFromTheOption)
{
    ProductEnvironment environment;
    U_RefPtr<C_CmdArgs> cmdArgs(new C_CmdArgs("KVCPP"));
    // "-fr" works as the short form of "-filenamereplace", and C=/a later replaces A for the path
    // /a.
    std::istringstream stream(asLines({"-filenamereplace", "A=/a", "-fr", "B=/b", "-fr", "C=/a"}));
    RecordingHandler handler;
    cmdArgs->parseStream(stream, &handler);
    // The entry for /old is gone after loading, so loading replaces what the table held rather
    // than adding to it.
    FilenameReplacements table = {{"/old", "OLD"}};
    loadFilenameReplacements(*cmdArgs->options(), table);
    EXPECT_EQ(table, (FilenameReplacements{{"/a", "C"}, {"/b", "B"}}));
}

TEST(FilenameReplacements, UnquotedValue)
{
    struct Case {
        std::string text;
        std::string::size_type position;
        const char* value;
    };
    // The position is that of the '=' and the value starts after it. A leading quote of either
    // kind is dropped, but a trailing one stays, as in "a.txt\"". A position past the end gives an
    // empty value, and npos leaves the value untouched.
    const std::vector<Case> cases = {
        {"log=\"a.txt\"", 3, "a.txt\""},
        {"log='b'", 3, "b'"},
        {"log=c", 3, "c"},
        {"log=", 3, ""},
        {"log", 7, ""},
        {"log=\"\"x", 3, "\"x"},
    };
    for (const Case& c : cases) {
        QString value = QStringLiteral("before");
        unquotedValue(c.text, c.position, value);
        EXPECT_EQ(value.toStdString(), c.value) << c.text;
    }
    QString unchanged = QStringLiteral("kept");
    unquotedValue("log=x", std::string::npos, unchanged);
    EXPECT_EQ(unchanged, QStringLiteral("kept"));
}

} // namespace

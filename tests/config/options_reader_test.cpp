// The argument reader over the products' option-name tables: which option a
// word reaches, how values are attached or taken from the next word, and the
// texts of the errors that are reported and skipped.

#include "options_support.h"
#include "tests/param_names.h"

#include "config/errors/ConfigurationErrors.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace options_test;

namespace {

struct Value {
    const char* option; // long name
    const char* text;   // asText() after reading
    bool given;
};

struct ReaderCase {
    const char* product;
    std::vector<std::string> words;
    std::vector<Value> values;
    const char* stderrText;
    const char* stdoutText;
    std::vector<std::string> orphans;
};

std::ostream& operator<<(std::ostream& out, const ReaderCase& c)
{
    out << c.product << ":";
    for (const std::string& word : c.words)
        out << " [" << word << "]";
    return out;
}

const char* const kAll[] = {"KVCPP", "KVC", "KVD", "KVJ"};

std::vector<ReaderCase> readerCases()
{
    std::vector<ReaderCase> cases = {
        // The longest name wins; what follows it is the attached value.
        {"KVCPP", {"-nogen"}, {{"nogen", "+ (on)", true}, {"nomsg", "", false}}, "", "", {}},
        {"KVC", {"-nogen-"}, {{"nogen", "- (off)", true}}, "", "", {}},
        // KVD and KVJ have no nogen: "gen" is the attached text of nomsg
        // (three separators, each an empty item).
        {"KVD", {"-nogen"}, {{"nogen", "+ (on)", false}, {"nomsg", "0 0 0", true}}, "", "", {}},
        {"KVJ", {"-nogen"}, {{"nomsg", "0 0 0", true}}, "", "", {}},
        {"KVCPP", {"-tablesummary"}, {{"tablesummary", "+ (on)", true}, {"tabstop", "8", false}}, "", "", {}},
        // -sa: showalias on KVCPP, size with "a" on KVC, no option elsewhere.
        {"KVCPP", {"-sa"}, {{"showalias", "+ (on)", true}, {"size", "", false}}, "", "", {}},
        {"KVC", {"-sa"}, {{"size", "a, ", true}, {"showalias", "+ (on)", false}}, "", "", {}},
        {"KVD", {"-sa", "-t3"}, {{"tabstop", "3", true}}, "\nERROR: Unknown argument: -sa\n\n", "", {}},
        {"KVJ", {"-SA"}, {}, "\nERROR: Unknown argument: -SA\n\n", "", {}},
        // KVCPP has no strict: -strict is standard with the attached "rict".
        {"KVCPP", {"-strict"}, {{"standard", "- (off)", true}, {"strict", "+ (on)", false}},
         "\nERROR: r is not a valid argument for option: standard\n\n", "", {}},
        {"KVC", {"-strict-"}, {{"strict", "- (off)", true}}, "", "", {}},
        // Switches: alone on (the next word stays an argument), +/- attached.
        {"KVCPP", {"-ef", "a.c"}, {{"expandfilenames", "+ (on)", true}}, "", "", {"a.c"}},
        {"KVCPP", {"-ef-", "b.c"}, {{"expandfilenames", "- (off)", true}}, "", "", {"b.c"}},
        {"KVCPP", {"-ef-", "-ef+xyz"}, {{"expandfilenames", "+ (on)", true}}, "", "", {}},
        {"KVCPP", {"-ef-", "-efx"}, {{"expandfilenames", "- (off)", true}},
         "\nERROR: x is not a valid argument for option: expandfilenames\n\n", "", {}},
        {"KVCPP", {"-ef=+"}, {{"expandfilenames", "+ (on)", true}},
         "\nERROR: = is not a valid argument for option: expandfilenames\n\n", "", {}},
        // Integers: attached, after "=", in the next word; text without a number is 0.
        {"KVCPP", {"-tab=4"}, {{"tabstop", "4", true}}, "", "", {}},
        {"KVCPP", {"-tab", "4"}, {{"tabstop", "4", true}}, "", "", {}},
        {"KVCPP", {"-tabx"}, {{"tabstop", "0", true}}, "", "", {}},
        {"KVCPP", {"-tab", "12abc"}, {{"tabstop", "12", true}}, "", "", {}},
        {"KVC", {"-TAB", "4"}, {{"tabstop", "4", true}}, "", "", {}},
        {"KVC", {"-tab", "==7"}, {{"tabstop", "0", true}}, "", "", {}},
        // A value is the next word whatever it looks like.
        {"KVCPP", {"-ident", "-x"}, {{"ident", "-x", true}}, "", "", {}},
        // Strings: the later value replaces; lists collect in order.
        {"KVCPP", {"-ident", "a", "-ident=b"}, {{"ident", "b", true}}, "", "", {}},
        {"KVCPP", {"-d", "X", "-dY"}, {{"d", "X, Y, ", true}, {"debug", "", false}}, "", "", {}},
        {"KVCPP", {"-debug", "always-first", "-deb=sort-messages"},
         {{"debug", "always-first, sort-messages, ", true}}, "", "", {}},
        {"KVC", {"-style", "indented"}, {{"style", "indented", true}}, "", "", {}},
        {"KVC", {"-k+r", "yes"}, {{"k+r", "yes", true}}, "", "", {}},
        {"KVCPP", {"-c++03a", "-c++03nm-"}, {{"c++03auto", "+ (on)", true}, {"c++03nomove", "- (off)", true}}, "",
         "", {}},
        // Integer lists.
        {"KVCPP", {"-nomsg", "1,3-5", "-nomsg", "7"}, {{"nomsg", "1 3-5 7", true}}, "", "", {}},
        {"KVJ", {"-o", "5-3", "-only=1,,2"}, {{"only", "3-5 1 0 2", true}}, "", "", {}},
        {"KVCPP", {"-nomsg=-5"}, {{"nomsg", "0-5", true}}, "", "", {}},
        // forgetall and its names.
        {"KVCPP", {"-tab", "3", "-forget", "tab"}, {{"tabstop", "8", false}}, "", "", {}},
        {"KVCPP", {"-nomsg", "1", "-f", "nomsg", "-tab", "2"}, {{"nomsg", "", false}, {"tabstop", "2", true}}, "", "",
         {}},
        {"KVCPP", {"-tab", "3", "-forgetall=TABSTOP"}, {{"tabstop", "8", false}}, "", "", {}},
        // "nosuch" begins with "no", a name of nomsg: that option is forgotten.
        {"KVCPP", {"-nomsg", "1", "-forget", "nosuch"}, {{"nomsg", "", false}}, "", "", {}},
        {"KVCPP", {"-tab", "3", "-forget", "xyz"}, {{"tabstop", "3", true}, {"forgetall", "", true}},
         "\nERROR: xyz is not a valid argument for option: forgetall\n\n", "", {}},
        // A name that the product's table A lacks cannot be forgotten there.
        {"KVD", {"-forget", "showalias"}, {}, "\nERROR: showalias is not a valid argument for option: forgetall\n\n",
         "", {}},
        // echo prints at once, in argument order.
        {"KVCPP", {"-echo", "hello", "x.c", "-e=world"}, {{"echo", "", true}}, "", "hello\nworld\n", {"x.c"}},
        // Unknown arguments are reported whole and skipped.
        {"KVCPP", {"-"}, {}, "\nERROR: Unknown argument: -\n\n", "", {}},
        {"KVCPP", {"-zzz", "-tab", "5"}, {{"tabstop", "5", true}}, "\nERROR: Unknown argument: -zzz\n\n", "", {}},
        // A first byte of 0x80 or above is no letter: no option, no fault.
        {"KVCPP", {"-\xe4\xb8\xad", "-\xc4"}, {}, "\nERROR: Unknown argument: -\xe4\xb8\xad\n\n"
                                                   "\nERROR: Unknown argument: -\xc4\n\n", "", {}},
        // A value missing at the end of the words.
        {"KVCPP", {"x.c", "-tab"}, {{"tabstop", "8", true}}, "\nERROR: Argument expected after tabstop\n\n", "",
         {"x.c"}},
        {"KVD", {"-prodoption"}, {{"prodoption", "", true}}, "\nERROR: Argument expected after prodoption\n\n", "",
         {}},
        // A via file that cannot be opened is reported; -via=x names "=x".
        {"KVCPP", {"-via=files.lst", "-tab", "6"}, {{"tabstop", "6", true}},
         "\nERROR: Unable to open =files.lst\n\n", "", {}},
        {"KVCPP", {"-list", "no/such.lst"}, {{"list", "", true}}, "\nERROR: Unable to open no/such.lst\n\n", "", {}},
        // File names: '\' becomes '/', not made absolute.
        {"KVCPP", {"-OUTPUTPATH", "dir\\sub\\out"}, {{"outputpath", "dir/sub/out", true}}, "", "", {}},
        {"KVC", {"-outputpathC:/out"}, {{"outputpath", "C:/out", true}}, "", "", {}},
        {"KVD", {"-pluginpath", "p\\q"}, {{"pluginpath", "p/q", true}}, "", "", {}},
        {"KVJ", {"-format", "%f:%l"}, {{"format", "%f:%l", true}}, "", "", {}},
        {"KVJ", {"-rec", "cmd"}, {{"syntaxreccmds", "cmd", true}}, "", "", {}},
    };
    // Cases that read the same under every product.
    for (const char* product : kAll) {
        for (const char* word : {"-n=5", "-no5", "-nomsg5"})
            cases.push_back({product, {word}, {{"nomsg", "5", true}}, "", "", {}});
        for (const std::vector<std::string>& words :
             std::vector<std::vector<std::string>>{{"-tab4"}, {"-t4"}, {"-tabstop=4"}, {"-TAB4"}})
            cases.push_back({product, words, {{"tabstop", "4", true}}, "", "", {}});
        for (const char* word : {"-po", "-ko", "-kvcppoption", "-zemoption", "-prodoption"})
            cases.push_back({product, {word, "baseline::x"}, {{"prodoption", "baseline::x, ", true}}, "", "", {}});
        cases.push_back({product, {"-ver"}, {{"version", "+ (on)", true}}, "", "", {}});
    }
    return cases;
}

class ReaderTest : public ::testing::TestWithParam<ReaderCase> {
protected:
    ProductEnvironment environment;
};

TEST_P(ReaderTest, ReadsWordsIntoOptions)
{
    const ReaderCase& c = GetParam();
    U_RefPtr<C_CmdArgs> cmdArgs(new C_CmdArgs(c.product));
    ASSERT_NE(cmdArgs->options(), nullptr);
    RecordingHandler handler;
    std::istringstream stream(asLines(c.words));
    std::string errText;
    std::string outText;
    {
        Capture err(std::cerr);
        Capture out(std::cout);
        cmdArgs->parseStream(stream, &handler);
        errText = err.text();
        outText = out.text();
    }
    EXPECT_TRUE(cmdArgs->parsed());
    EXPECT_EQ(errText, c.stderrText);
    EXPECT_EQ(outText, c.stdoutText);
    EXPECT_EQ(handler.words, c.orphans);
    for (const Value& value : c.values) {
        C_OptionBase* option = optionByName(*cmdArgs->options(), value.option);
        ASSERT_NE(option, nullptr) << value.option;
        EXPECT_EQ(option->asText(), value.text) << value.option;
        EXPECT_EQ(option->given(), value.given) << value.option;
    }
}

// The words of a case, one after the other, as the start of its test name.
std::string joined(const std::vector<std::string>& words)
{
    std::string text;
    for (const std::string& word : words) text += " " + word;
    return text;
}

INSTANTIATE_TEST_SUITE_P(Table, ReaderTest, ::testing::ValuesIn(readerCases()),
                         [](const ::testing::TestParamInfo<ReaderCase>& info) {
                             return test_names::numbered(info.index, info.param.product + joined(info.param.words));
                         });

// ---- errors that end the parse

struct FatalCase {
    std::vector<std::string> words;
    const char* thrownText;  // what() of the error that ends the parse
    const char* stderrText;  // reported before it
};

class FatalTest : public ::testing::TestWithParam<FatalCase> {
protected:
    ProductEnvironment environment;
};

TEST_P(FatalTest, RaisesOnceTheSwitchIsOn)
{
    const FatalCase& c = GetParam();
    U_RefPtr<C_CmdArgs> cmdArgs(new C_CmdArgs("KVCPP"));
    RecordingHandler handler;
    std::istringstream stream(asLines(c.words));
    Capture err(std::cerr);
    try {
        cmdArgs->parseStream(stream, &handler);
        FAIL() << "no error raised";
    } catch (const C_ConfigurationException& error) {
        EXPECT_EQ(std::string(error.what()), c.thrownText);
        EXPECT_EQ(error.exitStatus(), 10);
    }
    EXPECT_EQ(err.text(), c.stderrText);
    EXPECT_FALSE(cmdArgs->parsed());
    // Nothing after the failing word was read.
    EXPECT_TRUE(handler.words.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, FatalTest,
    ::testing::Values(
        // Each switch takes effect from the word where it is set.
        FatalCase{{"-bogus", "-eica", "-bogus2", "late.c"}, "\nERROR: Unknown argument: -bogus2\n\n",
                  "\nERROR: Unknown argument: -bogus\n\n"},
        FatalCase{{"-efx", "-eicv", "-efy", "late.c"},
                  "\nERROR: y is not a valid argument for option: expandfilenames\n\n",
                  "\nERROR: x is not a valid argument for option: expandfilenames\n\n"},
        FatalCase{{"-errorinvalidcfgvalue", "-tab"}, "\nERROR: Argument expected after tabstop\n\n", ""},
        FatalCase{{"-eicv", "-via", "missing.lst", "late.c"}, "\nERROR: Unable to open missing.lst\n\n", ""},
        FatalCase{{"-eicv", "-forget", "xyz", "late.c"},
                  "\nERROR: xyz is not a valid argument for option: forgetall\n\n", ""},
        // An unknown argument is not a bad value.
        FatalCase{{"-eicv", "-zz", "-eica", "-zz"}, "\nERROR: Unknown argument: -zz\n\n",
                  "\nERROR: Unknown argument: -zz\n\n"}),
    [](const ::testing::TestParamInfo<FatalCase>& info) {
        return test_names::numbered(info.index, joined(info.param.words));
    });

TEST(ReaderErrors, ValuesAreKeptWhenTheSwitchesAreOff)
{
    ProductEnvironment environment;
    U_RefPtr<C_CmdArgs> cmdArgs(new C_CmdArgs("KVCPP"));
    std::istringstream stream(asLines({"-eica-", "-eicv-", "-zz", "-tab", "9"}));
    Capture err(std::cerr);
    cmdArgs->parseStream(stream, nullptr);
    EXPECT_EQ(cmdArgs->options()->tabstop().value(), 9);
    EXPECT_TRUE(cmdArgs->options()->errorinvalidcfgarg().given());
    EXPECT_FALSE(cmdArgs->options()->errorinvalidcfgarg().value());
}

// ---- values read by the option kinds themselves

TEST(OptionKinds, StringCStrTellsGivenEmptyFromNeverGiven)
{
    ProductEnvironment environment;
    U_RefPtr<C_CmdArgs> cmdArgs(new C_CmdArgs("KVCPP"));
    EXPECT_EQ(cmdArgs->options()->ident().cStr(), nullptr);
    std::istringstream stream("-ident=\n");
    cmdArgs->parseStream(stream, nullptr);
    ASSERT_NE(cmdArgs->options()->ident().cStr(), nullptr);
    EXPECT_STREQ(cmdArgs->options()->ident().cStr(), "");
    EXPECT_TRUE(cmdArgs->options()->ident().given());
}

TEST(OptionKinds, ListCArraysFollowTheValues)
{
    C_OptionStringList list("d");
    EXPECT_EQ(list.cArray(), nullptr);
    std::istringstream first("A\n");
    bool attached = false;
    list.process(first, &attached);
    char** array = list.cArray();
    ASSERT_NE(array, nullptr);
    EXPECT_STREQ(array[0], "A");
    EXPECT_EQ(array[1], nullptr);
    std::istringstream second("B\n");
    list.process(second, &attached);
    array = list.cArray();
    EXPECT_STREQ(array[0], "A");
    EXPECT_STREQ(array[1], "B");
    EXPECT_EQ(array[2], nullptr);
    list.replace(0, "Z");
    EXPECT_STREQ(list.cArray()[0], "Z");
    const char* strings[] = {"p", "q", nullptr};
    list.assign(const_cast<char**>(strings));
    EXPECT_EQ(list.asText(), "p, q, ");
    list.assign(nullptr);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.cArray(), nullptr);
}

TEST(OptionKinds, IntListAssignAndTerminatedArray)
{
    C_OptionIntList list("nomsg");
    EXPECT_EQ(list.terminatedArray(), nullptr);
    const int values[] = {4, 5, 9, 0, 7};
    list.assign(values);
    EXPECT_EQ(list.asText(), "4-5 9");
    int* array = list.terminatedArray();
    EXPECT_EQ(array[3], -1);
    list.terminatedArray();
    EXPECT_EQ(list.values().size(), 4u); // -1 added once
    list.assign(static_cast<const int*>(nullptr));
    EXPECT_TRUE(list.empty());
}

TEST(OptionKinds, ForgetWithoutOwnerNamesNoOption)
{
    C_OptionForget forget("forgetall");
    std::istringstream stream("tab\n");
    bool attached = false;
    EXPECT_THROW(forget.process(stream, &attached), C_InvalidArgValueException);
}

// ---- via and list files are pushed on the argument stream's buffer

// An argument stream buffer over a fixed list of words that records the
// files pushed on it (and serves no words from them).
class RecordingFileBuffer : public C_ArgFileStreamBuffer {
public:
    explicit RecordingFileBuffer(const std::string& text) : m_text(text)
    {
        setg(&m_text[0], &m_text[0], &m_text[0] + m_text.size());
    }
    void pushFile(const std::string& path) override { pushed.push_back(path); }
    std::vector<std::string> pushed;

private:
    std::string m_text;
};

TEST(ViaFiles, ReadableFilesArePushedWhereTheyAreNamed)
{
    ProductEnvironment environment;
    const std::string file = (environment.dir() / "args.lst").string();
    { std::ofstream(file) << "-tab 3\n"; }
    U_RefPtr<C_CmdArgs> cmdArgs(new C_CmdArgs("KVCPP"));
    RecordingFileBuffer buffer(asLines({"-via" + file, "-list", file, "-via", environment.dir().string()}));
    std::istream stream(&buffer);
    Capture err(std::cerr);
    cmdArgs->parseStream(stream, nullptr);
    EXPECT_EQ(buffer.pushed, (std::vector<std::string>{file, file}));
    // A directory is no via file; its name is recorded all the same.
    EXPECT_EQ(err.text(), "\nERROR: Unable to open " + environment.dir().string() + "\n\n");
    EXPECT_EQ(cmdArgs->options()->via().values(), (std::vector<std::string>{file, environment.dir().string()}));
    EXPECT_EQ(cmdArgs->options()->list().values(), (std::vector<std::string>{file}));
    EXPECT_EQ(cmdArgs->options()->via().asText(), "");
}

// A buffer that serves some words and then fails, as a source that cannot
// be translated does.
class FailingBuffer : public std::streambuf {
public:
    explicit FailingBuffer(const std::string& text) : m_text(text)
    {
        setg(&m_text[0], &m_text[0], &m_text[0] + m_text.size());
    }

protected:
    int_type underflow() override { throw C_ConfigurationException("\nERROR: source failed\n"); }

private:
    std::string m_text;
};

TEST(ReaderErrors, ErrorsOfTheStreamReachTheCaller)
{
    ProductEnvironment environment;
    U_RefPtr<C_CmdArgs> cmdArgs(new C_CmdArgs("KVCPP"));
    FailingBuffer buffer("-tab\n3\n-ident");
    std::istream stream(&buffer);
    try {
        cmdArgs->parseStream(stream, nullptr);
        FAIL() << "no error raised";
    } catch (const C_ConfigurationException& error) {
        EXPECT_STREQ(error.what(), "\nERROR: source failed\n");
    }
    EXPECT_EQ(cmdArgs->options()->tabstop().value(), 3);
    EXPECT_FALSE(cmdArgs->parsed());
    EXPECT_EQ(stream.exceptions(), std::ios::goodbit);
}

} // namespace

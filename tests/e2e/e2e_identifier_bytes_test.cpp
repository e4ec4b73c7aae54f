// Identifiers kept byte for byte: an identifier command's output that is
// UTF-8 text (without NUL) is stored as that text, trimmed, as it always
// was; any other output (bytes that are not UTF-8, a NUL) is stored in the
// escaped form "\bytes:" followed by the bytes, each byte that is not
// printable ASCII, and every '\', written as "\x" and two hex digits. Text
// output that begins with "\bytes:" is escaped too, so that no two outputs
// whose bytes differ share an identifier.

#include "e2e_change.h"

namespace e2e {
namespace {

struct OutputCase {
    const char* name;
    std::string first;          // the command's output in the first run
    std::string second;         // in the second run
    std::string storedFirst;    // FR_Ident after the first run
    bool changed;               // the second run sees a change
};

void PrintTo(const OutputCase& c, std::ostream* os)
{
    *os << c.name;
}

class IdentifierBytes : public Change, public ::testing::WithParamInterface<OutputCase> {};

TEST_P(IdentifierBytes, OutputsThatDifferGiveIdentifiersThatDiffer)
{
    const OutputCase& c = GetParam();
    const std::string a = src + "/a.c";
    const std::string output = root + "/ident.out";
    const std::string ident = root + "/ident.sh";
    writeScript(ident, "cat '" + output + "'\n");
    writeFile(a, lines(4));
    writeErr(errOf(a), {{a, 2, 1, 100}});
    keep("a.c");

    writeFile(output, c.first);
    const RunResult first = baseline({a}, {"-ident", ident});
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(sql("SELECT FR_Ident FROM RF_FileReg;"), c.storedFirst + "\n");
    EXPECT_EQ(countLogText(first.out, "Ident :  " + c.storedFirst), 1) << first.out;

    writeFile(output, c.second);
    const RunResult second = baseline({a}, {"-ident", ident});
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(countLogText(second.out, "WARNING: Removing replacing existing file with new and removing applicable "
                                       "suppression records"),
              c.changed ? 1 : 0)
        << second.out;
}

using namespace std::string_literals;

INSTANTIATE_TEST_SUITE_P(
    Outputs, IdentifierBytes,
    ::testing::Values(
        // Plain ASCII (digests, git ids) and UTF-8 text: stored as today.
        OutputCase{"AsciiUnchanged", "0123abcd\n", "0123abcd\r\n", "0123abcd", false},
        OutputCase{"Utf8Text", " r\xc3\xa9v 7\n", "r\xc3\xa9v 8\n", "r\xc3\xa9v 7", true},
        // Bytes that are not UTF-8 used to become U+FFFD alike.
        OutputCase{"InvalidBytes", "rev-\377\n", "rev-\376\n", "\\bytes:rev-\\xff", true},
        // A NUL used to cut the output short.
        OutputCase{"AfterANul", "v\0002\n"s, "v\0003\n"s, "\\bytes:v\\x002", true},
        OutputCase{"SameBytesAgain", "v\0002\n"s, "v\0002"s, "\\bytes:v\\x002", false},
        // Text that looks like an escaped form is escaped itself.
        OutputCase{"TextThatLooksEscaped", "\\bytes:rev-\\xff\n", "rev-\377\n",
                   "\\bytes:\\x5cbytes:rev-\\x5cxff", true}),
    [](const ::testing::TestParamInfo<OutputCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e

#include "driver/identify/IdentifierText.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

QByteArray bytes(const std::string& text)
{
    return QByteArray(text.data(), int(text.size()));
}

TEST(IdentifierTextTest, TextStaysTextAndEverythingElseIsEscaped)
{
    struct Case {
        std::string output;
        std::string identifier;  // UTF-8
    };
    const std::vector<Case> cases = {
        {"", ""},
        {"d41d8cd98f00b204e9800998ecf8427e\n", "d41d8cd98f00b204e9800998ecf8427e"},
        {" \t 42 17 \r\n", "42 17"},
        {"r\xc3\xa9v \xe2\x82\xac\n", "r\xc3\xa9v \xe2\x82\xac"},
        // Not UTF-8: a lone byte, an overlong '/', a surrogate, a cut sequence.
        {"rev-\xff\n", "\\bytes:rev-\\xff"},
        {"a\xc0\xaf", "\\bytes:a\\xc0\\xaf"},
        {"\xed\xa0\x80", "\\bytes:\\xed\\xa0\\x80"},
        {"\xe2\x82", "\\bytes:\\xe2\\x82"},
        // A NUL anywhere; control bytes, DEL and '\' escaped; ASCII white
        // space cut from both ends.
        {"v\0002\n"s, "\\bytes:v\\x002"},
        {"\0"s, "\\bytes:\\x00"},
        {" \x01\\\x7f\xfe \n", "\\bytes:\\x01\\x5c\\x7f\\xfe"},
        // Text that begins with the marker is escaped like bytes.
        {"\\bytes:x\n", "\\bytes:\\x5cbytes:x"},
        {"  \\bytes:\xc3\xa9", "\\bytes:\\x5cbytes:\\xc3\\xa9"},
        // The marker elsewhere is plain text.
        {"x\\bytes:", "x\\bytes:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        EXPECT_EQ(identifierFromOutput(bytes(c.output)).toUtf8().toStdString(), c.identifier);
    }
}

// Outputs whose bytes differ, once white space is cut from both ends, give
// identifiers that differ.
TEST(IdentifierTextTest, DifferentBytesNeverShareAnIdentifier)
{
    const std::vector<std::string> outputs = {
        "rev-\xff", "rev-\xfe", "rev-\\xff", "\\bytes:rev-\\xff", "\\bytes:rev-\xff", "v", "v\0002"s, "v\0003"s,
        "v\0"s, "\xef\xbf\xbd", "\xff", "\\x5c", "\\", "\\bytes:", "\\bytes:\\x5c", "\xc3\xa9", "\xc3", "\xa9",
        "\xef\xbb\xbfid", "id", "\\bytes:\\x00", "\0"s,
    };
    std::set<QString> identifiers;
    for (const std::string& output : outputs)
        EXPECT_TRUE(identifiers.insert(identifierFromOutput(bytes(output))).second) << output;
}

}  // namespace

// Number lists and ranges: the values a text gives, the warning for ranges
// that are too large, and the text form of integer lists.

#include "options_support.h"
#include "tests/param_names.h"

#include "config/options/NumberRanges.h"

#include <gtest/gtest.h>

#include <climits>

using namespace options_test;

namespace {

// The expected warning text for a cut range, with the given bounds and the bound it is cut to.
std::string tooLarge(const char* low, const char* high, const char* cut)
{
    return std::string("\n\nWARNING: configured number range ") + low + "-" + high + " is too large.\n" +
           "WARNING: Will truncate range to " + low + "-" + cut + ".\n\n\n";
}

// Returns the numbers from first to last inclusive. The counter is long long so that a range
// ending at INT_MAX can finish; an int counter would overflow at its last step.
std::vector<int> run(int first, int last)
{
    std::vector<int> values;
    for (long long v = first; v <= last; ++v)
        values.push_back(static_cast<int>(v));
    return values;
}

struct RangeCase {
    const char* text;
    std::vector<int> values;
    std::string warning;
};

std::ostream& operator<<(std::ostream& out, const RangeCase& c)
{
    return out << "[" << c.text << "]";
}

class RangeTest : public ::testing::TestWithParam<RangeCase> {};

TEST_P(RangeTest, TextGivesValues)
{
    const RangeCase& c = GetParam();
    // The 42 shows that parsing appends rather than replacing.
    std::vector<int> values{42}; // numbers are appended to what is there
    Capture err(std::cerr);
    parseNumberRanges(c.text, values);
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(values.front(), 42);
    values.erase(values.begin());
    EXPECT_EQ(values, c.values);
    EXPECT_EQ(err.text(), c.warning);
}

// Worked examples: "5-3" is reversed to 3-5; an empty item, including one after a space, reads as
// 0; a missing bound reads as 0, so "-5" and "5-" both give 0 to 5. A gap of at most 20000 keeps
// the range whole, so "1-20001" gives 20001 numbers, while "1-20002" is cut to 1 to 20000 and
// "0-2147483647" to 0 to 19999.
INSTANTIATE_TEST_SUITE_P(
    Table, RangeTest,
    ::testing::Values(RangeCase{"", {}, ""}, RangeCase{"7", {7}, ""}, RangeCase{"1,3-5,9", {1, 3, 4, 5, 9}, ""},
                      RangeCase{"5-3", {3, 4, 5}, ""}, RangeCase{"1,,2", {1, 0, 2}, ""},
                      RangeCase{"1, 2", {1, 0, 2}, ""}, RangeCase{",5", {0, 5}, ""},
                      RangeCase{"-5", {0, 1, 2, 3, 4, 5}, ""}, RangeCase{"5-", {0, 1, 2, 3, 4, 5}, ""},
                      RangeCase{"1-3-5", {1, 2, 3, 5}, ""}, RangeCase{"4,", {4}, ""},
                      RangeCase{"x", {0}, ""}, RangeCase{"12abc", {12, 0, 0}, ""},
                      // Exactly 20000 apart stays whole; one more is cut to 20000 numbers.
                      RangeCase{"1-20001", run(1, 20001), ""},
                      RangeCase{"1-20002", run(1, 20000), tooLarge("1", "20002", "20000")},
                      RangeCase{"1-30000", run(1, 20000), tooLarge("1", "30000", "20000")},
                      RangeCase{"30000-1", run(1, 20000), tooLarge("1", "30000", "20000")},
                      // Ranges at the top of the integers end.
                      RangeCase{"2147483640-2147483647", run(2147483640, INT_MAX), ""},
                      RangeCase{"2147483647-2147483647", {INT_MAX}, ""},
                      RangeCase{"2147483647-2147463647", run(2147463647, INT_MAX), ""},
                      RangeCase{"0-2147483647", run(0, 19999), tooLarge("0", "2147483647", "19999")},
                      // A number that does not fit reads as 0.
                      RangeCase{"2147483648", {0}, ""}),
    [](const ::testing::TestParamInfo<RangeCase>& info) {
        // Uses the case's text, behind its index, as the test name.
        return test_names::numbered(info.index, info.param.text);
    });

TEST(RangeStreams, ReadNumberRangesTakesOneWord)
{
    // Each call reads one whitespace-separated word; the third call finds nothing and leaves the
    // values unchanged.
    std::istringstream stream("1-3,7 9");
    std::vector<int> values;
    readNumberRanges(stream, values);
    EXPECT_EQ(values, (std::vector<int>{1, 2, 3, 7}));
    readNumberRanges(stream, values);
    readNumberRanges(stream, values); // nothing left: nothing appended
    EXPECT_EQ(values, (std::vector<int>{1, 2, 3, 7, 9}));
}

struct TextCase {
    std::vector<int> values;
    const char* text;
};

class ListTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(ListTextTest, ValuesGiveText)
{
    const TextCase& c = GetParam();
    // Runs of ascending consecutive values are joined as low-high and entries are separated by
    // spaces; equal or descending neighbours, as in {5,5} and {3,2}, form no run.
    EXPECT_EQ(integerListText(c.values), c.text);
    C_OptionIntList option("nomsg");
    std::vector<int> copy = c.values;
    option.assign(copy);
    EXPECT_EQ(option.asText(), c.text);
    // Read back, the text gives the same values when none is negative.
    bool negative = false;
    for (int v : c.values)
        negative = negative || v < 0;
    // Lists with negative values are not read back, because their leading minus would be read as a
    // range sign; an empty list has nothing to compare.
    if (!negative && !c.values.empty()) {
        std::vector<int> back;
        parseNumberRanges(c.text, back);
        EXPECT_EQ(back, c.values);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ListTextTest,
                         ::testing::Values(TextCase{{}, ""}, TextCase{{1, 2, 3, 5, 7, 8}, "1-3 5 7-8"},
                                           TextCase{{3, 2}, "3 2"}, TextCase{{5, 5}, "5 5"},
                                           TextCase{{0}, "0"}, TextCase{{1, 3, 4, 5, 7}, "1 3-5 7"},
                                           TextCase{{-3, -2, -1}, "-3--1"},
                                           TextCase{{2147483646, INT_MAX}, "2147483646-2147483647"},
                                           // No wrap-around from the largest to the smallest value.
                                           TextCase{{INT_MAX, INT_MIN}, "2147483647 -2147483648"}),
                         [](const ::testing::TestParamInfo<TextCase>& info) {
                             // Uses the expected text, behind its index, as the test name.
                             return test_names::numbered(info.index, info.param.text);
                         });

} // namespace

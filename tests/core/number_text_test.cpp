/*
 * Checks intToString at zero, at both signs and at both int limits. Checks stringToInt against a
 * table and against stream extraction: it skips leading whitespace and one sign, reads digits up
 * to the first non-digit, and gives 0 for text with no digits or a value outside int.
 */
#include "core/NumberText.h"

#include <climits>
#include <gtest/gtest.h>
#include <sstream>

namespace {

TEST(NumberText, IntToString)
{
    EXPECT_EQ(intToString(0), "0");
    EXPECT_EQ(intToString(42), "42");
    EXPECT_EQ(intToString(-7), "-7");
    EXPECT_EQ(intToString(INT_MIN), "-2147483648");
    EXPECT_EQ(intToString(INT_MAX), "2147483647");
}

TEST(NumberText, StringToIntTable)
{
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"", 0}, {"   ", 0}, {"abc", 0}, {"12abc", 12}, {"0x1A", 0}, {"012", 12},
        {"  42 and more", 42}, {"+5", 5}, {"-5", -5}, {"+", 0}, {"-", 0}, {"- 5", 0},
        {"\t\n 9", 9}, {"2147483647", INT_MAX}, {"2147483648", 0}, {"-2147483648", INT_MIN},
        {"-2147483649", 0}, {"99999999999999999999999", 0}, {"0000000000000000000001", 1},
    };
    // Reading is decimal and stops at the first non-digit, so "012" gives 12 and "0x1A" stops
    // after its leading 0.
    for (const auto& c : cases) EXPECT_EQ(stringToInt(c.text), c.value) << "[" << c.text << "]";
}

TEST(NumberText, AgreesWithStringStreamsOnValidNumbers)
{
    // The reference: one integer read from a classic-locale string stream.
    const char* texts[] = {"0", "17", "-17", " 3 4", "+8x", "2147483647", "-2147483648", "00123"};
    // The stream reads only the first integer, so stringToInt must agree: " 3 4" gives 3 and "+8x"
    // gives 8.
    for (const char* text : texts) {
        std::istringstream in(text);
        int expected = 0;
        in >> expected;
        EXPECT_EQ(stringToInt(text), expected) << text;
    }
    for (int v : {INT_MIN, -1, 0, 1, INT_MAX}) EXPECT_EQ(streamConvert(v), v);
}

} // namespace

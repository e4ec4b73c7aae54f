/*
 * Tests U_Exception and U_UserException: the default texts, print writing the text without a line
 * end, and how what() gets its text. The text of U_UserException is shared by the whole class, so
 * each construction replaces what every instance reports, while copying and assignment copy no
 * text. A derived class overriding what() keeps its own text, though its base construction still
 * sets the shared one.
 */
#include "core/U_Exception.h"

#include <gtest/gtest.h>
#include <sstream>

namespace {

struct OwnText : U_UserException {
    OwnText() : U_UserException("own") {}
    const char* what() const noexcept override { return "fixed"; }
};

TEST(Exception, PlainExceptionHasNoCause)
{
    EXPECT_STREQ(U_Exception().what(), "don't know cause");
}

TEST(Exception, UserExceptionPrintsItsTextWithoutLineEnd)
{
    U_UserException e("abc");
    std::ostringstream out;
    e.print(out);
    EXPECT_EQ(out.str(), "abc");
}

TEST(Exception, LaterConstructionReplacesTheSharedText)
{
    U_UserException first("abc");
    U_UserException second;
    // Default-constructing second replaced first's "abc" with the default text, and OwnText's base
    // construction then replaces it with "own".
    EXPECT_STREQ(first.what(), "UserException: don't know cause");
    EXPECT_STREQ(second.what(), "UserException: don't know cause");
    OwnText own;
    EXPECT_STREQ(first.what(), "own");
    EXPECT_STREQ(own.what(), "fixed");
}

TEST(Exception, ThrowingAndCopyingKeepTheText)
{
    try {
        throw U_UserException("thrown");
    } catch (const U_UserException& e) {
        U_UserException copy(e);
        EXPECT_STREQ(copy.what(), "thrown");
        EXPECT_STREQ(e.what(), "thrown");
    }
}

TEST(Exception, PrintGoesThroughTheDerivedText)
{
    OwnText own;
    std::ostringstream out;
    own.print(out);
    EXPECT_EQ(out.str(), "fixed");
    // The class-wide text was set by its construction all the same.
    EXPECT_EQ(U_UserException::classText(), "own");
    U_UserException later("later");
    EXPECT_STREQ(own.what(), "fixed") << "an own what() is not affected by later constructions";
    EXPECT_STREQ(later.what(), "later");
}

TEST(Exception, AssigningKeepsTheText)
{
    try {
        throw U_UserException("thrown");
    } catch (const U_UserException& e) {
        U_UserException other("other");
        other = e; // assignment copies no text either
        // Constructing other set the shared text to "other", so e, thrown as "thrown", now reports
        // "other".
        EXPECT_STREQ(e.what(), "other");
    }
    const U_Exception& base = U_UserException("through the base");
    EXPECT_STREQ(base.what(), "through the base");
}

} // namespace

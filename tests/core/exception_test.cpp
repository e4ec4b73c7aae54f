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

} // namespace

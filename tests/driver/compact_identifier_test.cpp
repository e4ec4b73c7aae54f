#include "driver/database/CompactIdentifier.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

TEST(CompactIdentifier, EveryTextComesBackAsItWas)
{
    const std::vector<QString> texts = {
        "d41d8cd98f00b204e9800998ecf8427e",   // a digest: held as 16 bytes
        "00000000000000000000000000000000",
        "ffffffffffffffffffffffffffffffff",
        "D41D8CD98F00B204E9800998ECF8427E",   // upper case: held as text
        "d41d8cd98f00b204e9800998ecf8427",    // 31 digits
        "d41d8cd98f00b204e9800998ecf8427ee",  // 33 digits
        "d41d8cd98f00b204e9800998ecf8427g",   // not hex
        " 41d8cd98f00b204e9800998ecf8427e",
        QString::fromUtf8("r\xc3\xa9" "f"),
        "\\bytes:\\x00",
        "",
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(CompactIdentifier(text).text(), text);
        EXPECT_EQ(CompactIdentifier(text), CompactIdentifier(QString(text)));
    }
    EXPECT_TRUE(CompactIdentifier().text().isNull());
}

TEST(CompactIdentifier, EqualExactlyWhenTheTextsAreEqual)
{
    const QString digest = "d41d8cd98f00b204e9800998ecf8427e";
    EXPECT_NE(CompactIdentifier(digest), CompactIdentifier("d41d8cd98f00b204e9800998ecf8427f"));
    EXPECT_NE(CompactIdentifier(digest), CompactIdentifier(digest.toUpper()));
    EXPECT_NE(CompactIdentifier(digest), CompactIdentifier());
    EXPECT_NE(CompactIdentifier("a"), CompactIdentifier("b"));
    // The null and the empty text are equal, as in QString.
    EXPECT_EQ(CompactIdentifier(), CompactIdentifier(QStringLiteral("")));
}

// Copies, moves and assignments between identifiers of every form keep each
// text, and leave the source as it was (a moved-from one holds the null
// text); the sanitizer build checks that each text held apart is let go
// once.
TEST(CompactIdentifier, CopiesMovesAndAssignmentsKeepEveryText)
{
    const std::vector<QString> texts = {"d41d8cd98f00b204e9800998ecf8427e", "D41D8CD98F00B204E9800998ECF8427E",
                                        "\\bytes:\\x00", "", QString()};
    for (const QString& from : texts) {
        for (const QString& to : texts) {
            SCOPED_TRACE(from.toStdString() + " over " + to.toStdString());
            const CompactIdentifier source(from);
            CompactIdentifier copied(source);
            EXPECT_EQ(copied.text(), from);
            EXPECT_EQ(copied.text().isNull(), from.isNull());
            CompactIdentifier assigned(to);
            assigned = source;
            EXPECT_EQ(assigned.text(), from);
            EXPECT_EQ(source.text(), from);
            assigned = assigned;
            EXPECT_EQ(assigned.text(), from);
            CompactIdentifier target(to);
            target = std::move(copied);
            EXPECT_EQ(target.text(), from);
            CompactIdentifier moved(std::move(target));
            EXPECT_EQ(moved.text(), from);
            EXPECT_TRUE(target.text().isNull());
            EXPECT_EQ(moved, source);
        }
    }
}

} // namespace

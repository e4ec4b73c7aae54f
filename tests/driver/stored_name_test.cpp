#include "driver/database/FileTable.h"
#include "driver/database/StoredName.h"
#include "driver/text/SourceTree.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

std::vector<QString> names()
{
    return {
        QString(),
        QStringLiteral(""),
        QStringLiteral("$ROOTPATH/src/m000/f00000.c"),
        QStringLiteral("$ROOTPATH/SRC/M000/F00000.C"),
        QStringLiteral("$ROOTPATH/src/m000/f00000.cc"),
        QStringLiteral("$ROOTPATH"),
        QStringLiteral("$ROOTPATH/"),
        QStringLiteral("$ROOTPAT"),
        QStringLiteral("$rootpath/src/m000/f00000.c"), // one name with the first two
        QStringLiteral("$ROOTPATH/\u00e4/\u65e5.c"),
        QStringLiteral("/w/$ROOTPATH/x.c"),
        QStringLiteral("/w/\u00c4.c"),           // Latin-1 letters are not folded
        QStringLiteral("/w/\u00e4.c"),
        QStringLiteral("/w/[.c"),                // '[' lies between 'Z' and 'a'
        QStringLiteral("/w/\u65e5\u672c.c"),     // beyond Latin-1
        QString::fromUtf16(u"/w/\U0001F600.c"),  // a surrogate pair
        QString::fromUtf16(u"/w/\uffff.c"),      // above the surrogates
        QString(QStringLiteral("/w/x.c")).replace(3, 1, QChar(0xd800)), // a lone surrogate
    };
}

TEST(StoredName, GivesBackTheTextTakenInCopiesIncluded)
{
    for (const QString& text : names()) {
        SCOPED_TRACE(text.toStdString());
        const StoredName name(text);
        EXPECT_EQ(name.text(), text);
        EXPECT_EQ(name.text().isNull(), text.isNull());
        StoredName copy(name);
        EXPECT_EQ(copy.text(), text);
        EXPECT_EQ(copy.text().isNull(), text.isNull());
        StoredName moved(std::move(copy));
        EXPECT_EQ(moved.text(), text);
        StoredName assigned(QStringLiteral("other"));
        assigned = name;
        EXPECT_EQ(assigned.text(), text);
        EXPECT_EQ(QString(assigned), text);
    }
}

TEST(StoredName, OrdersAsEveryPathOfARunIsCompared)
{
    for (const QString& a : names()) {
        for (const QString& b : names()) {
            SCOPED_TRACE(a.toStdString() + " / " + b.toStdString());
            EXPECT_EQ(StoredNameOrder()(StoredName(a), StoredName(b)), PathOrder()(a, b));
        }
    }
}

TEST(StoredName, TextOrderIsQtsOrderOfTheTexts)
{
    for (const QString& a : names()) {
        for (const QString& b : names()) {
            SCOPED_TRACE(a.toStdString() + " / " + b.toStdString());
            EXPECT_EQ(StoredNameTextOrder()(StoredName(a), StoredName(b)), a < b);
        }
    }
}

TEST(StoredName, OneFileTableKeyForNamesThatDifferInAsciiCaseOnly)
{
    FileTable table;
    table[QStringLiteral("$ROOTPATH/src/a.c")].number = 1;
    table[QStringLiteral("$ROOTPATH/SRC/A.c")].number = 2;
    table[QStringLiteral("/w/\u00c4.c")].number = 3;
    table[QStringLiteral("/w/\u00e4.c")].number = 4;
    ASSERT_EQ(table.size(), 3u);
    // The key keeps the text it was first given.
    EXPECT_EQ(table.begin()->first.text(), QStringLiteral("$ROOTPATH/src/a.c"));
    EXPECT_EQ(table.begin()->second.number, 2);
}

} // namespace

#include "core/U_Hash.h"
#include "driver/database/FileTable.h"
#include "driver/database/StoredName.h"
#include "driver/text/SourceTree.h"

#include <gtest/gtest.h>

#include <string>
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

TEST(StoredName, OrdersAndMatchesAsEveryPathOfARunIsCompared)
{
    for (const QString& a : names()) {
        for (const QString& b : names()) {
            SCOPED_TRACE(a.toStdString() + " / " + b.toStdString());
            EXPECT_EQ(StoredNameOrder()(StoredName(a), StoredName(b)), PathOrder()(a, b));
            EXPECT_EQ(StoredNameSame()(StoredName(a), StoredName(b)), !PathOrder()(a, b) && !PathOrder()(b, a));
        }
    }
}

// The hash of a name, whether held as Latin-1 bytes below "$ROOTPATH" or as
// UTF-16, is FNV-1a over the little-endian UTF-16 of its text with ASCII
// letters in lower case: names that are one name hash alike.
TEST(StoredName, HashIsFnv1aOfTheFoldedUtf16)
{
    for (const QString& text : names()) {
        SCOPED_TRACE(text.toStdString());
        std::string bytes;
        for (const QChar c : text) {
            const char16_t unit = c >= QLatin1Char('A') && c <= QLatin1Char('Z') ? c.unicode() + 32 : c.unicode();
            bytes.push_back(char(unit & 0xff));
            bytes.push_back(char(unit >> 8));
        }
        EXPECT_EQ(StoredNameHash()(StoredName(text)), fnv1a(bytes));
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

// Names of every kind, past several growths of the table: each is found
// again by its name in other ASCII letter case, at the address it was given
// when it was added; the null and the empty name are one name.
TEST(StoredName, FileTableFindsEveryNameAgainWhereItWasAdded)
{
    const QString stems[] = {QStringLiteral("$ROOTPATH/src/m"), QStringLiteral("/w/src/m"),
                             QStringLiteral("/w/\u65e5/m")};
    const auto upper = [](QString text) {
        for (QChar& c : text)
            if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
                c = QChar(c.unicode() - 'a' + 'A');
        return text;
    };
    FileTable table;
    std::vector<std::pair<QString, FileTable::value_type*>> added;
    for (const QString& stem : stems) {
        for (int i = 0; i < 3000; ++i) {
            const QString name = stem + QString::number(i) + QStringLiteral(".c");
            const auto [record, isNew] = table.try_emplace(name);
            ASSERT_TRUE(isNew) << name.toStdString();
            record->second.number = qint64(added.size()) + 1;
            added.emplace_back(name, record);
        }
    }
    ASSERT_EQ(table.size(), added.size());
    for (std::size_t n = 0; n < added.size(); ++n) {
        const auto& [name, record] = added[n];
        const auto [found, isNew] = table.try_emplace(upper(name));
        EXPECT_FALSE(isNew) << name.toStdString();
        EXPECT_EQ(found, record) << name.toStdString();
        EXPECT_EQ(record->first.text(), name);
        EXPECT_EQ(record->second.number, qint64(n) + 1);
    }
    EXPECT_EQ(table.size(), added.size());

    table[QString()].number = -1;
    EXPECT_FALSE(table.try_emplace(QStringLiteral("")).second);
    EXPECT_EQ(table.size(), added.size() + 1);
}

// The table keeps its names' bytes in blocks of its own: names of every
// kind, one longer than a block among them, give back their text there,
// and copies taken out of the table keep it after the table is gone.
TEST(StoredName, TableKeysAndTheirCopiesKeepTheirText)
{
    std::vector<QString> texts = names();
    texts.push_back(QStringLiteral("$ROOTPATH/") + QString(70000, QLatin1Char('x')));
    texts.push_back(QString(70001, QLatin1Char('y')));
    for (int i = 0; i < 5000; ++i) texts.push_back(QStringLiteral("$ROOTPATH/src/n") + QString::number(i));
    std::vector<StoredName> copies;
    {
        FileTable table;
        for (const QString& text : texts) {
            const auto [record, isNew] = table.try_emplace(text);
            if (!isNew)
                continue;  // one name with one before it
            ASSERT_EQ(record->first.text(), text) << text.left(40).toStdString();
            ASSERT_EQ(record->first.text().isNull(), text.isNull());
            copies.push_back(record->first);
        }
        for (const auto& record : table) EXPECT_EQ(StoredName(record.first).text(), record.first.text());
    }
    std::size_t n = 0;
    for (const QString& text : texts) {
        if (n < copies.size() && copies[n].text() == text) ++n;
    }
    EXPECT_EQ(n, copies.size());
}

// A record's stored rows are those kept, row for row: no rows kept is not
// an empty set of rows, and rows that differ in one value, or in number,
// are other rows.
TEST(StoredName, RecordTellsStoredRowsFromOthers)
{
    FileRegEntry entry;
    const std::vector<FileRowKey> rows{{100, 3, 0}, {200, 4, 1}, {100, 9, 2}};
    const std::vector<FileRowKey> none;
    EXPECT_FALSE(entry.storedRowsAre(none));
    entry.setStoredRows(&rows);
    EXPECT_TRUE(entry.storedRowsAre(rows));
    EXPECT_FALSE(entry.storedRowsAre(none));
    EXPECT_FALSE(entry.storedRowsAre({{100, 3, 0}, {200, 4, 1}}));
    EXPECT_FALSE(entry.storedRowsAre({{100, 3, 0}, {200, 4, 1}, {100, 9, 3}}));
    entry.setStoredRows(&none);
    EXPECT_TRUE(entry.storedRowsAre(none));
    EXPECT_FALSE(entry.storedRowsAre(rows));
}

// Every ASCII letter in either case, in a name below the source path, in a
// full path and in one held as UTF-16: one file table key, and one path to
// every comparison of the run. '@' and '`', '[' and '{' lie just outside the
// letters: two names each.
TEST(StoredName, EveryAsciiLetterInEitherCaseIsOneName)
{
    const QString stems[] = {QStringLiteral("$ROOTPATH/Lib/"), QStringLiteral("/w/Lib/"),
                             QStringLiteral("/w/\u65e5/")};
    for (const QString& stem : stems) {
        FileTable table;
        for (char16_t lower = u'a'; lower <= u'z'; ++lower) {
            const QString a = stem + QChar(lower) + QStringLiteral(".c");
            const QString b = stem + QChar(char16_t(lower - u'a' + u'A')) + QStringLiteral(".c");
            SCOPED_TRACE(b.toStdString());
            EXPECT_FALSE(StoredNameOrder()(StoredName(a), StoredName(b)));
            EXPECT_FALSE(StoredNameOrder()(StoredName(b), StoredName(a)));
            EXPECT_FALSE(PathOrder()(a, b));
            EXPECT_FALSE(PathOrder()(b, a));
            EXPECT_TRUE(pathsEqualIgnoringAsciiCase(a, b));
            EXPECT_EQ(asciiLowerCase(b), asciiLowerCase(a));
            EXPECT_EQ(asciiLowerCase(b), a.left(stem.size()).toLower() + QChar(lower) + QStringLiteral(".c"));
            table[b].number = 1;
            table[a].number = 2;
        }
        EXPECT_EQ(table.size(), 26u) << stem.toStdString();
        for (const auto& [a, b] : {std::pair<char16_t, char16_t>{u'@', u'`'}, {u'[', u'{'}}) {
            const QString one = stem + QChar(a), other = stem + QChar(b);
            EXPECT_TRUE(StoredNameOrder()(StoredName(one), StoredName(other))) << one.toStdString();
            EXPECT_FALSE(pathsEqualIgnoringAsciiCase(one, other)) << one.toStdString();
            EXPECT_NE(asciiLowerCase(one), asciiLowerCase(other)) << one.toStdString();
        }
    }
}

} // namespace

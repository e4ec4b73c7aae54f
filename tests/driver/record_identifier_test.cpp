/*
 * These tests cover identifyRecord, which gives a file record its identifier by running the
 * configured identifier tool on the file's path. Here the tool is a shell script that logs each
 * run to a file, fails for any path containing "bad", and otherwise prints the path followed by
 * '|'. The fixture's identify() wraps each call: it hands over the path through a callback that
 * counts how often it is asked, and it turns a failure into a marker string. The tests check that
 * a record is worked out at most once, failures included. They also check that a loaded record
 * named outside "$ROOTPATH" keeps its stored identifier, and that an identifier worked out apart
 * from the stored one is returned until it is stored.
 */
#include "driver/run/RecordIdentifier.h"

#include "driver/identify/FileIdentifiers.h"

#include "FakeTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

class RecordIdentifierTest : public ::testing::Test {
protected:
    RecordIdentifierTest()
    {
        // Prints "<path>|" and counts its runs; fails for a path holding "bad".
        const QString tool = tools.script("echoargs", "echo run >> \"$(dirname \"$0\")/runs\"\n"
                                                      "case \"$1\" in *bad*) exit 1;; esac\nprintf '%s|' \"$1\"\n");
        // The script is the identifier tool, and it gets no extra option text.
        identifiers.setIdentifierOption(tool, QString());
    }

    int runs() const
    {
        const std::string text = tools.read("runs");
        // Each run appends one "run" line, so the number of newlines in that file is the number of
        // runs so far.
        return int(std::count(text.begin(), text.end(), '\n'));
    }

    std::string identify(FileRegEntry& record, const QString& storedName, const QString& path)
    {
        int asked = 0;
        QString identifier;
        // The path is given through a callback so the test can see whether identifyRecord needed
        // it at all; these counts add up in pathsAsked.
        const bool identified = identifyRecord(
            identifiers, record, storedName,
            [&] {
                ++asked;
                return path;
            },
            identifier);
        pathsAsked += asked;
        if (!identified)
            return identifier.isEmpty() && !identifier.isNull() ? "<none>" : "<none, not the empty text>";
        return identifier.toStdString();
    }

    ToolDir tools;
    LogCapture capture;
    FileIdentifiers identifiers{capture.log, kShortWait};
    int pathsAsked = 0;
};

TEST_F(RecordIdentifierTest, EachRecordIsIdentifiedOnceFailuresIncluded)
{
    FileRegEntry record;
    EXPECT_EQ(identify(record, "$ROOTPATH/a.c", "/t/a.c"), "/t/a.c|");
    EXPECT_EQ(identify(record, "$ROOTPATH/a.c", "/t/a.c"), "/t/a.c|");
    EXPECT_EQ(runs(), 1);
    EXPECT_EQ(pathsAsked, 1);

    FileRegEntry failing;
    // A failing record is remembered too: the second call neither runs the tool nor asks for the
    // path, so both runs and pathsAsked go up by exactly one.
    EXPECT_EQ(identify(failing, "$ROOTPATH/bad.c", "/t/bad.c"), "<none>");
    EXPECT_EQ(identify(failing, "$ROOTPATH/bad.c", "/t/bad.c"), "<none>");
    EXPECT_EQ(runs(), 2);
    EXPECT_EQ(pathsAsked, 2);

    // The identifier cache of the identifier source is neither read nor filled.
    identifiers.seed("/t/c.c", "seeded");
    FileRegEntry other;
    EXPECT_EQ(identify(other, "$ROOTPATH/c.c", "/t/c.c"), "/t/c.c|");
    EXPECT_FALSE(identifiers.hasEntry("/t/a.c"));
}

TEST_F(RecordIdentifierTest, AStoredFileOutsideTheSourcePathKeepsItsStoredIdentifier)
{
    struct Case {
        bool loaded;
        QString storedName;
        QString path;
        std::string identifier;
        int runs;
    };
    // runs() counts across every case because the tool directory is shared, so 0, 0, 1, 2 means
    // only the last two cases ran the tool.
    const std::vector<Case> cases = {
        // Its path is its stored name: the stored identifier, nothing run.
        {true, "/lib/x.h", "/lib/x.h", "stored", 0},
        // Compared as every path of a run: ASCII letter case ignored.
        {true, "/LIB/x.H", "/lib/X.h", "stored", 0},
        // Below the source path the file is identified again.
        {true, "$ROOTPATH/a.c", "/t/a.c", "/t/a.c|", 1},
        // A file new to the baseline is identified whatever its name.
        {false, "/lib/y.h", "/lib/y.h", "/lib/y.h|", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        FileRegEntry record;
        record.loaded = c.loaded;
        record.identifier = c.loaded ? QStringLiteral("stored") : QString();
        EXPECT_EQ(identify(record, c.storedName, c.path), c.identifier);
        EXPECT_EQ(runs(), c.runs);
    }
}

TEST_F(RecordIdentifierTest, AnIdentifierWorkedOutApartIsGivenBackUntilItIsStored)
{
    FileRegEntry record;
    record.loaded = true;
    record.identifier = QStringLiteral("stored");
    const std::vector<FileRowKey> rows = {{1, 2, 3}};
    // The record is given stored rows before the identifier is worked out, so the test can later
    // check what happens when that part is let go.
    record.setStoredRows(&rows);

    EXPECT_EQ(identify(record, "$ROOTPATH/a.c", "/t/a.c"), "/t/a.c|");
    EXPECT_EQ(record.current(), QStringLiteral("/t/a.c|"));
    // Letting go of one rare part keeps the others.
    record.setMetPath(QStringLiteral("/T/a.c"));
    record.setStoredRows(nullptr);
    EXPECT_FALSE(record.storedRowsAre(rows));
    EXPECT_EQ(identify(record, "$ROOTPATH/a.c", "/t/a.c"), "/t/a.c|");

    // Storing the worked-out text moves it into record.identifier and clears current(), while the
    // met path set before stays.
    record.storeIdentifier(QStringLiteral("/t/a.c|"));
    EXPECT_TRUE(record.current().isNull());
    EXPECT_EQ(record.metPath(), QStringLiteral("/T/a.c"));
    EXPECT_EQ(identify(record, "$ROOTPATH/a.c", "/t/a.c"), "/t/a.c|");
    EXPECT_EQ(record.identifier.text(), QStringLiteral("/t/a.c|"));
    // Over three identify calls the tool ran only once: once the identifier is stored, it is given
    // back without running the tool.
    EXPECT_EQ(runs(), 1);

    record.setStoredRows(&rows);
    EXPECT_TRUE(record.storedRowsAre(rows));
}

} // namespace

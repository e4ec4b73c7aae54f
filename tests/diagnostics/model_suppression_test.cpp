// Suppression records and the naming of a source file's diagnostics file.

#include "diagnostics/ErrorFileName.h"
#include "diagnostics/M_SuppressionRecord.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The cases give the rule: the source's last path component plus ".err", placed under the
// directory with a single '/' between them. A directory of ".", "./" or "" gives the bare name.
// Any existing extension is kept rather than replaced, so "x.tar.gz" gives "x.tar.gz.err".
TEST(ErrorFileName, DirectoryBaseNameAndErrExtension)
{
    struct Case {
        const char* directory;
        const char* source;
        const char* expected;
    };
    const Case cases[] = {
        {"out", "dir/a.c", "out/a.c.err"},
        {"out/", "dir/a.c", "out/a.c.err"},
        {".", "dir/a.c", "a.c.err"},
        {"./", "a.c", "a.c.err"},
        {"", "/abs/dir/a.c", "a.c.err"},
        {"out", "a.", "out/a.err"},          // no doubled '.'
        {"out", "dir/sub/", "out/sub.err"},  // one trailing '/' is dropped
        {"/o/p", "x.tar.gz", "/o/p/x.tar.gz.err"},
        {"o", "noext", "o/noext.err"},
    };
    // The trace names the directory and source of a failing case, which the comparison alone would
    // not show.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.directory) + " + " + c.source);
        EXPECT_EQ(c.expected, errorFileNameFor(c.directory, c.source));
    }
}

TEST(SuppressionRecord, KeepsWhatItWasBuiltWith)
{
    const U_LocationHandle location = createLocation(U_Filename("/s/a.c", "a.c"), 4, 2);
    const M_MessagePairs pairs = {{"123", "123"}, {"7", "x"}};
    U_RefPtr<M_SuppressionRecord> record(
        new M_SuppressionRecord(2, location, "BLSup", pairs, location, U_LocationHandle()));
    EXPECT_EQ(2u, record->kind());
    EXPECT_EQ(location, record->location());
    EXPECT_EQ(location, record->coveredLocation());
    EXPECT_FALSE(record->coveredEndLocation().isSet());
    EXPECT_EQ("BLSup", record->tag());
    EXPECT_EQ(pairs, record->messages());
    EXPECT_EQ("", record->extraText());
    EXPECT_EQ(3u, location->refCount()); // shared: the handle and two fields
    // Dropping the record takes the count from 3 to 1, so its destructor lets go of both location
    // fields.
    record.reset();
    EXPECT_EQ(1u, location->refCount());

    // Unset handles, an empty tag and no pairs still make a record; it reports unset locations and
    // an empty message list.
    M_SuppressionRecord empty(0, U_LocationHandle(), "", {}, U_LocationHandle(), U_LocationHandle());
    EXPECT_FALSE(empty.location().isSet());
    EXPECT_FALSE(empty.coveredLocation().isSet());
    EXPECT_TRUE(empty.messages().empty());
}

} // namespace

// The driver's entries to the identifiers and the diff tool, in the shape
// their callers know: a failure of the operation beneath gives the empty
// identifier or a null patch.

#include "driver/run/SedimarkDriver.h"

#include "FakeTools.h"

#include <gtest/gtest.h>

namespace {

TEST(DriverEntryPoints, FailuresGiveTheEmptyIdentifierAndANullPatch)
{
    ToolDir tools;
    const QString file = tools.write("a.c", "int a;\n");
    // Without settings: identifiers are MD5 digests and there is no diff command.
    SedimarkDriver driver(kShortWait);
    EXPECT_EQ(driver.getIdent(file), QString::fromLatin1(referenceOutput("md5sum", {file}).left(32)));
    const QString missing = driver.getIdent(tools.filePath("missing.c"));
    EXPECT_TRUE(missing.isEmpty() && !missing.isNull());
    EXPECT_FALSE(driver.getFilePatch(file.toStdString()));
    EXPECT_FALSE(driver.generatePatch(file.toStdString()));
}

}  // namespace

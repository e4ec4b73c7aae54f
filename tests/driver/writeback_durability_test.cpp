// The write-back's order of the steps that make it survive a power loss:
// each copy's data is on the disk before the copy is renamed over its file,
// an in-place append is on the disk before the file is let go, and each
// written directory is synced after the last rename.

#include "diagnostics/M_InputTarn.h"
#include "diagnostics/M_Output.h"
#include "driver/log/DriverLog.h"
#include "driver/suppress/SuppressionWriteBack.h"
#include "platform/RewriteObserver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::mutex stepsMutex;
std::vector<std::pair<std::string, std::string>> steps;

void recordStep(const char* step, const std::string& name)
{
    const std::lock_guard<std::mutex> hold(stepsMutex);
    steps.emplace_back(step, name);
}

// The position of the first (step, name) recorded; -1 when none was.
long positionOf(const std::string& step, const std::string& name)
{
    const auto at = std::find(steps.begin(), steps.end(), std::make_pair(step, name));
    return at == steps.end() ? -1 : long(at - steps.begin());
}

TEST(WriteBackDurability, DataReachesTheDiskBeforeItsRenameAndDirectoriesAfterTheLastRename)
{
    char pattern[] = "/tmp/sedimark-durable-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string root = pattern;
    const std::string one = root + "/one", two = root + "/two";
    fs::create_directories(one);
    fs::create_directories(two);

    // Existing files in both directories, missing ones, and one file with a
    // second name (appended in place).
    std::vector<std::string> existing, missing;
    for (int i = 0; i < 24; ++i) {
        const std::string path = (i % 2 ? one : two) + "/f" + std::to_string(i) + ".c.err";
        if (i % 3 == 0) {
            missing.push_back(path);
            continue;
        }
        openErrorFile(path);
        closeOutput();
        existing.push_back(path);
    }
    const std::string twoNames = existing.front();
    ASSERT_EQ(::link(twoNames.c_str(), (root + "/second.err").c_str()), 0);

    std::ostringstream logged;
    DriverLog log(logged);
    {
        SuppressionWriteBack writeBack(log);
        writeBack.open(root);
        for (const std::string& path : existing) {
            const U_RefPtr<M_InputTarn> read = readErrorFilePath(path);
            ASSERT_TRUE(read) << path;
            writeBack.end(writeBack.begin(path), read->format());
        }
        for (const std::string& path : missing) {
            writeBack.end(writeBack.begin(path), std::nullopt);
        }
        writeBack.finish();
        setRewriteObserver(recordStep);
        EXPECT_TRUE(writeBack.apply());
        setRewriteObserver(nullptr);
    }

    long lastRename = -1;
    for (const std::string& path : existing) {
        SCOPED_TRACE(path);
        if (path == twoNames) {
            EXPECT_GE(positionOf("append", path), 0);
            EXPECT_EQ(positionOf("rename", path), -1);
            continue;
        }
        const long data = positionOf("data", path), rename = positionOf("rename", path);
        ASSERT_GE(data, 0);
        EXPECT_LT(data, rename);
        lastRename = std::max(lastRename, rename);
    }
    for (const std::string& path : missing) {
        SCOPED_TRACE(path);
        const long data = positionOf("data", path), rename = positionOf("rename", path);
        ASSERT_GE(data, 0);
        EXPECT_LT(data, rename);
        lastRename = std::max(lastRename, rename);
    }
    std::set<std::string> synced;
    for (std::size_t i = 0; i < steps.size(); ++i)
        if (steps[i].first == "directory") {
            EXPECT_GT(long(i), lastRename) << steps[i].second;
            synced.insert(steps[i].second);
        }
    EXPECT_EQ(synced, (std::set<std::string>{one, two}));
    fs::remove_all(root);
}

}  // namespace

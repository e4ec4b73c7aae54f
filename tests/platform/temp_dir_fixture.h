#pragma once

// The fixture of the platform tests that work on real files: each test gets
// a new, empty directory of its own under /tmp (`root`), removed with all it
// holds when the test ends, passed or failed.

#include <gtest/gtest.h>

#include <filesystem>
#include <stdlib.h>
#include <string>

class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/sedimark-platform-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    std::string root;
};

// The fatal-signal message and the memory-limit arithmetic.

#include "platform/FatalSignals.h"
#include "platform/MemoryLimit.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <string>

TEST(FramePlatform, FatalSignalMessageNamesTheSignal)
{
    struct Case {
        int signalNumber;
        const char* text;
    } cases[] = {
        {SIGSEGV, "Caught signal: (SIGSEGV)\nPlease contact Ondrel.\n"},
        {SIGINT, "Caught signal: (SIGINT)\nPlease contact Ondrel.\n"},
        {SIGABRT, "Caught signal: (SIGABRT)\nPlease contact Ondrel.\n"},
        {SIGHUP, "Caught signal: (SIGHUP)\nPlease contact Ondrel.\n"},
        {SIGQUIT, "Caught signal: (SIGQUIT)\nPlease contact Ondrel.\n"},
        {SIGUSR1, "Caught signal: (SIGUSR1)\nPlease contact Ondrel.\n"},
        {SIGRTMIN + 12, "Caught signal: (SIGRTMIN+12)\nPlease contact Ondrel.\n"},
        {SIGCHLD, "Caught signal: (Please contact Ondrel.\n"},  // not caught: no name
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        reportFatalSignal(c.signalNumber);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.text);
    }
}

TEST(FramePlatform, MemoryLimitIsTheLargerOfShareAndFixedSize)
{
    const std::uint64_t GB = 1024ull * 1024 * 1024;
    struct Case {
        unsigned percent, sizeKB;
        std::uint64_t physical, limit;
    } cases[] = {
        {70, 4194304, 8 * GB, 8 * GB * 70 / 100},  // 5.6 GB
        {70, 4194304, 4 * GB, 4 * GB},            // 2.8 GB < 4 GB
        {70, 4194304, 0, 4 * GB},                 // no physical memory known
        {0, 98304, 64 * GB, 96ull * 1024 * 1024}, // exactly 96 MB
        {50, 4194304, 8 * GB, 4 * GB},            // equal: the fixed size
        {70, 4194304, 1001, 4 * GB},
        {33, 0, 1000, 330},                       // the share truncates
        {100, 0, UINT64_MAX, UINT64_MAX / 100 * 100},
    };
    for (const Case& c : cases)
        EXPECT_EQ(processMemoryLimitFor(c.percent, c.sizeKB, c.physical), c.limit) << c.percent << " " << c.physical;
    std::uint64_t bytes = 0;
    EXPECT_TRUE(physicalMemory(bytes));
    EXPECT_GT(bytes, 0u);
}

// The fatal-signal handlers as the caller hands the signals over, the
// message, and the memory-limit arithmetic.

#include "platform/FatalSignals.h"
#include "platform/MemoryLimit.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <string>

// Each case reports one signal and compares the exact text written to standard error; a real-time
// signal is named as SIGRTMIN plus its offset, and SIGCHLD, which is outside the caught set, gets
// no name, so its message runs straight from the opening parenthesis to the closing line.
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

// Does nothing; its address only serves as a recognisable handler when the installed actions are
// read back.
void ignoreHandler(int) {}

// What the caller left ignored stays ignored; every other signal that ends
// a process is caught; SIGCHLD is the program's own whatever it was.
TEST(FramePlatform, InstallingTheHandlersKeepsWhatTheCallerIgnored)
{
    // Every signal whose action the test changes, with the actions saved first so that all of them
    // can be put back at the end for the tests that follow.
    const int watched[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGSEGV, SIGPIPE, SIGCHLD};
    struct sigaction saved[sizeof watched / sizeof watched[0]];
    for (std::size_t i = 0; i < sizeof watched / sizeof watched[0]; ++i)
        ::sigaction(watched[i], nullptr, &saved[i]);
    // The two states SIGCHLD is given before installing: ignored, and default with SA_NOCLDWAIT
    // set.
    struct sigaction ignore {}, noChildWait {};
    ignore.sa_handler = SIG_IGN;
    noChildWait.sa_handler = SIG_DFL;
    noChildWait.sa_flags = SA_NOCLDWAIT;
    // The caller's state before installing: three signals ignored and three left at their default
    // action.
    for (int ignored : {SIGHUP, SIGINT, SIGQUIT})
        ::sigaction(ignored, &ignore, nullptr);
    for (int caught : {SIGTERM, SIGUSR1, SIGSEGV})
        std::signal(caught, SIG_DFL);

    // Both starting states of SIGCHLD must end the same way: default action with SA_NOCLDWAIT
    // cleared, so that ended children are not reaped automatically and their status can still be
    // waited for.
    for (const struct sigaction& child : {ignore, noChildWait}) {
        ::sigaction(SIGCHLD, &child, nullptr);
        EXPECT_TRUE(installSignalHandlers(ignoreHandler));
        struct Expected {
            int signal;
            void (*handler)(int);
        };
        // SIGPIPE is expected ignored although this test never set it that way, so the install
        // itself ignores it.
        const Expected expected[] = {{SIGHUP, SIG_IGN},         {SIGINT, SIG_IGN},         {SIGQUIT, SIG_IGN},
                                     {SIGTERM, ignoreHandler},  {SIGUSR1, ignoreHandler},  {SIGSEGV, ignoreHandler},
                                     {SIGPIPE, SIG_IGN},        {SIGCHLD, SIG_DFL}};
        for (const Expected& e : expected) {
            SCOPED_TRACE(e.signal);
            struct sigaction now {};
            ::sigaction(e.signal, nullptr, &now);
            EXPECT_EQ(now.sa_handler, e.handler);
            if (e.signal == SIGCHLD) {
                EXPECT_EQ(now.sa_flags & SA_NOCLDWAIT, 0);
            }
        }
        // Installed again (the run frame does), nothing changes.
        EXPECT_TRUE(installSignalHandlers(ignoreHandler));
        // SIGHUP, which the caller ignored, still reads as ignored after the second install.
        struct sigaction again {};
        ::sigaction(SIGHUP, nullptr, &again);
        EXPECT_EQ(again.sa_handler, SIG_IGN);
    }
    for (std::size_t i = 0; i < sizeof watched / sizeof watched[0]; ++i)
        ::sigaction(watched[i], &saved[i], nullptr);
}

// The expected limit is the larger of percent of physical memory and sizeKB times 1024. For
// example, 70 percent of 8 GB is 6012954214 bytes, above the fixed 4194304 KB (4 GB). At 1001
// bytes the share is only 700, so the fixed size wins.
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
    // Reading the real machine's memory must succeed and report a nonzero size.
    std::uint64_t bytes = 0;
    EXPECT_TRUE(physicalMemory(bytes));
    EXPECT_GT(bytes, 0u);
}

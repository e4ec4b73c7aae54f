// The reaping of what the tools leave behind (platform/ToolOrphans.h): an
// ended orphan is reaped whatever children of this process's own come
// before it, and a child given up after its kill wait stops counting as one
// of ours and is reaped as an orphan once it ends. This test process adopts
// its orphans (a subreaper), as the run does.

#include "platform/ChildGroups.h"
#include "platform/SpawnedChild.h"
#include "platform/ToolOrphans.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

enum class ChildState { Running, Ended, Gone };

// What has become of this process's child `pid` (nothing reaped).
ChildState stateOf(int pid)
{
    siginfo_t info {};
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
        return errno == ECHILD ? ChildState::Gone : ChildState::Running;
    return info.si_pid == pid ? ChildState::Ended : ChildState::Running;
}

// Waits (a minute at most) until `done` holds, asking again every
// millisecond.
template <typename Done>
bool waitUntil(Done done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done();
}

// A process whose parent has ended: the pid of a grandchild that ends at
// once, adopted by this process.
int endedOrphan()
{
    int channel[2];
    if (::pipe(channel) != 0)
        return -1;
    const pid_t middle = ::fork();
    if (middle == 0) {
        const pid_t orphan = ::fork();
        if (orphan == 0)
            ::_exit(0);
        const int number = static_cast<int>(orphan);
        ::write(channel[1], &number, sizeof number);
        ::_exit(0);
    }
    ::close(channel[1]);
    int orphan = -1;
    if (::read(channel[0], &orphan, sizeof orphan) != sizeof orphan)
        orphan = -1;
    ::close(channel[0]);
    int status = 0;
    ::waitpid(middle, &status, 0);
    return orphan;
}

class ToolOrphansTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(adoptToolOrphans()) << "the system refuses a subreaper"; }
};

// A child of this process's own that has ended but is not reaped yet comes
// before the orphan in the list of children: the orphan is reaped all the
// same, and the child of our own is left to its owner, who reads its
// status.
TEST_F(ToolOrphansTest, AnEndedChildOfOurOwnDoesNotHoldUpTheReapingOfOrphans)
{
    SpawnedChild own;
    int error = 0;
    ASSERT_TRUE(own.start("sh", {"-c", "exit 7"}, error)) << error;
    const int ownPid = own.processId();
    ASSERT_TRUE(waitUntil([&] { return stateOf(ownPid) == ChildState::Ended; }));
    const int orphan = endedOrphan();
    ASSERT_GT(orphan, 0);
    ASSERT_TRUE(waitUntil([&] { return stateOf(orphan) == ChildState::Ended; })) << "not adopted";

    reapEndedToolOrphans();
    EXPECT_EQ(stateOf(orphan), ChildState::Gone);
    SpawnedChild::End end;
    ASSERT_TRUE(own.reap(end));
    EXPECT_FALSE(end.bySignal);
    EXPECT_EQ(end.code, 7);
}

// A child still there when its kill wait (none here) runs out is given up:
// it no longer holds a place in the table of groups, nor counts as a child
// of our own, and the reaping of orphans takes it once it has ended.
TEST_F(ToolOrphansTest, AChildGivenUpAfterItsKillWaitFreesItsPlaceAndIsReapedLater)
{
    const std::string marker = "300." + std::to_string(::getpid()) + "7";
    for (int attempt = 0; attempt < 20; ++attempt) {
        SCOPED_TRACE("try " + std::to_string(attempt + 1));
        SpawnedChild child(0);
        int error = 0;
        ASSERT_TRUE(child.start("sleep", {marker}, error)) << error;
        const int pid = child.processId();
        child.killGroupAndReap();
        EXPECT_FALSE(child.running());
        EXPECT_FALSE(ownChild(pid));
        EXPECT_FALSE(childGroupRemembered(pid));
        EXPECT_TRUE(waitUntil([&] {
            reapEndedToolOrphans();
            return stateOf(pid) == ChildState::Gone;
        })) << "the given-up child was never reaped";
        if (HasFailure())
            break;
    }
}

}  // namespace

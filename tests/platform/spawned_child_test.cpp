// Starting a child process: how the program is found, what it inherits
// (input, signal actions and mask, process group), how it ends, and that a
// failed start leaves nothing behind.

#include "platform/ChildGroups.h"
#include "platform/SpawnedChild.h"
#include "temp_dir_fixture.h"
#include "tests/own_processes.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

struct Finished {
    std::string out, err;
    SpawnedChild::End end;
    bool reaped = false;
};

// Runs a started child to its end, reading both channels; a child that has
// not ended after a minute fails the test (and is killed).
Finished runToEnd(SpawnedChild& child)
{
    Finished result;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    char piece[4096];
    while (child.running() && std::chrono::steady_clock::now() < deadline) {
        const SpawnedChild::Events events = child.wait(1000);
        for (SpawnedChild::Channel channel : {SpawnedChild::Output, SpawnedChild::Error}) {
            long got = 0;
            while (events.readable[channel] && (got = child.read(channel, piece, sizeof piece)) > 0)
                (channel == SpawnedChild::Output ? result.out : result.err).append(piece, std::size_t(got));
        }
        if (events.ended) {
            for (SpawnedChild::Channel channel : {SpawnedChild::Output, SpawnedChild::Error}) {
                long got = 0;
                while ((got = child.read(channel, piece, sizeof piece)) > 0)
                    (channel == SpawnedChild::Output ? result.out : result.err).append(piece, std::size_t(got));
            }
            result.reaped = child.reap(result.end);
        }
    }
    EXPECT_TRUE(result.reaped) << "the child did not end";
    return result;
}

// This test process has no child left, running or unreaped.
bool noChildLeft()
{
    int status = 0;
    return ::waitpid(-1, &status, WNOHANG) < 0 && errno == ECHILD;
}

// The process whose /proc/<pid>/stat is `stat` is gone, or a zombie until
// whoever adopted it reaps it, within ten seconds.
bool gone(const std::string& stat)
{
    for (int i = 0; i < 500; ++i) {
        std::ifstream in(stat);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (text.empty() || text.substr(text.rfind(')') + 2, 1) == "Z")
            return true;
        ::usleep(20000);
    }
    return false;
}

class SpawnedChildTest : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        const char* path = std::getenv("PATH");
        savedPath = path ? path : "";
        char cwd[4096];
        ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
        savedCwd = cwd;
    }
    void TearDown() override
    {
        ::setenv("PATH", savedPath.c_str(), 1);
        EXPECT_EQ(::chdir(savedCwd.c_str()), 0);
        TempDirTest::TearDown();
    }

    // Writes `body` as a /bin/sh script at `path` with the given mode.
    static void script(const std::string& path, const std::string& body, mode_t mode = 0755)
    {
        std::ofstream(path) << "#!/bin/sh\n" << body;
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    }

    // Runs `body` as a script to its end (a start that fails fails the test).
    Finished runScript(const std::string& body)
    {
        script(root + "/tool", body);
        SpawnedChild child;
        int error = 0;
        EXPECT_TRUE(child.start(root + "/tool", {}, error)) << error;
        return runToEnd(child);
    }

    std::string savedPath, savedCwd;
};

TEST_F(SpawnedChildTest, AProgramThatCannotBeStartedLeavesNothingBehind)
{
    script(root + "/plain", "echo never\n", 0644);
    ASSERT_EQ(::mkdir((root + "/sub").c_str(), 0755), 0);
    ::setenv("PATH", "/usr/bin:/bin", 1);
    struct Case {
        std::string program;
        int error;
    };
    const Case cases[] = {
        {"", ENOENT},
        {root + "/missing", ENOENT},
        {root + "/plain", EACCES},                 // not executable
        {root + "/sub", EACCES},                   // a directory
        {"no-such-program-anywhere", ENOENT},     // neither in PATH nor here
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        SpawnedChild child;
        int error = 0;
        EXPECT_FALSE(child.start(c.program, {"x"}, error));
        EXPECT_EQ(error, c.error);
        EXPECT_FALSE(child.running());
        EXPECT_EQ(child.processId(), -1);
        EXPECT_TRUE(noChildLeft());
    }
}

TEST_F(SpawnedChildTest, ANameWithoutSlashIsLookedForInPathOnly)
{
    for (const char* sub : {"/first", "/second", "/here"})
        ASSERT_EQ(::mkdir((root + sub).c_str(), 0755), 0);
    // The first directory holds the name but not as a program: the second's is run.
    script(root + "/first/tool", "echo first\n", 0644);
    script(root + "/second/tool", "echo second \"$0\" \"$@\"\n");
    // Only the working directory holds this one; were it run, it would
    // leave its mark.
    const std::string mark = root + "/ran";
    script(root + "/here/local", "echo here; touch '" + mark + "'\n");
    ASSERT_EQ(::chdir((root + "/here").c_str()), 0);
    const std::string path = root + "/first:" + root + "/second/:/usr/bin:/bin";
    struct Case {
        std::string path;  // "-": PATH unset
        std::string program;
        bool starts;
        std::string out;
    };
    // A script's $0 is the file the system ran.
    const Case cases[] = {
        {path, "tool", true, "second " + root + "/second/tool a b\n"},
        {path, "./local", true, "here\n"},
        {path, "local", false, ""},
        // An empty entry, at either end or inside, names no directory.
        {":" + path, "local", false, ""},
        {path + ":", "local", false, ""},
        {root + "/first::/bin", "local", false, ""},
        {"-", "local", false, ""},
        {"-", "tool", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program + " with PATH " + c.path);
        if (c.path == "-")
            ::unsetenv("PATH");
        else
            ::setenv("PATH", c.path.c_str(), 1);
        ::unlink(mark.c_str());
        SpawnedChild child;
        int error = 0;
        ASSERT_EQ(child.start(c.program, {"a", "b"}, error), c.starts) << error;
        if (!c.starts) {
            EXPECT_EQ(error, ENOENT);
            EXPECT_FALSE(child.running());
            EXPECT_TRUE(noChildLeft());
            EXPECT_NE(::access(mark.c_str(), F_OK), 0) << "the working directory's program ran";
            continue;
        }
        const Finished end = runToEnd(child);
        EXPECT_EQ(end.out, c.out);
        EXPECT_EQ(end.end.code, 0);
    }
}

// One line of /proc/<pid>/status, or of the text given.
std::string field(const std::string& status, const std::string& name)
{
    std::istringstream in(status);
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, name.size() + 1, name + ":") == 0)
            return line.substr(line.find_first_not_of(" \t", name.size() + 1));
    return "<none>";
}

TEST_F(SpawnedChildTest, TheChildStartsWithDefaultSignalsNoMaskNullInputAndItsOwnGroup)
{
    // This process: a handler, the two signals it ignores, a held signal.
    struct sigaction handler {}, ignore {}, oldUsr1 {}, oldPipe {}, oldXfsz {};
    handler.sa_handler = [](int) {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGUSR1, &handler, &oldUsr1);
    ::sigaction(SIGPIPE, &ignore, &oldPipe);
    ::sigaction(SIGXFSZ, &ignore, &oldXfsz);
    sigset_t held, previous;
    sigemptyset(&held);
    sigaddset(&held, SIGTERM);
    ::sigprocmask(SIG_BLOCK, &held, &previous);

    // cat reports its own state: what it inherited through the exec.
    SpawnedChild child;
    int error = 0;
    ASSERT_TRUE(child.start("cat", {"/proc/self/status", "/proc/self/stat"}, error)) << error;
    const int pid = child.processId();
    EXPECT_TRUE(childGroupRemembered(pid));
    const Finished end = runToEnd(child);
    EXPECT_FALSE(childGroupRemembered(pid));
    ::sigprocmask(SIG_SETMASK, &previous, nullptr);
    ::sigaction(SIGUSR1, &oldUsr1, nullptr);
    ::sigaction(SIGPIPE, &oldPipe, nullptr);
    ::sigaction(SIGXFSZ, &oldXfsz, nullptr);

    EXPECT_EQ(field(end.out, "SigBlk"), "0000000000000000");
    const unsigned long long ignored = std::stoull(field(end.out, "SigIgn"), nullptr, 16);
    EXPECT_EQ(ignored & (1ull << (SIGPIPE - 1)), 0u);
    EXPECT_EQ(ignored & (1ull << (SIGXFSZ - 1)), 0u);
    // /proc/self/stat: pid (comm) state ppid pgrp ...
    std::istringstream stat(end.out.substr(end.out.rfind(") ") + 2));
    std::string state;
    long ppid = 0, group = 0;
    stat >> state >> ppid >> group;
    EXPECT_EQ(ppid, long(::getpid()));
    EXPECT_EQ(group, long(pid));

    SpawnedChild reader;
    ASSERT_TRUE(reader.start("readlink", {"/proc/self/fd/0"}, error));
    EXPECT_EQ(runToEnd(reader).out, "/dev/null\n");
}

// This process's own input is a pipe holding what a user typed (not the
// /dev/null a test runner gives): the child never reads it.
TEST_F(SpawnedChildTest, TheChildNeverReadsThisProcesssInput)
{
    int typed[2];
    ASSERT_EQ(::pipe(typed), 0);
    ASSERT_EQ(::write(typed[1], "typed-by-user\n", 14), 14);
    // Closed, so that a child that read it would end, and so would a read here.
    ::close(typed[1]);
    const int savedInput = ::dup(0);
    ASSERT_GE(savedInput, 0);
    ASSERT_EQ(::dup2(typed[0], 0), 0);
    struct Case {
        const char* program;
        std::vector<std::string> arguments;
        const char* out;
    };
    const Case cases[] = {
        {"cat", {}, ""},
        {"readlink", {"/proc/self/fd/0"}, "/dev/null\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        SpawnedChild child;
        int error = 0;
        ASSERT_TRUE(child.start(c.program, c.arguments, error)) << error;
        EXPECT_EQ(runToEnd(child).out, c.out);
    }
    ::dup2(savedInput, 0);
    ::close(savedInput);
    // What was typed is still there for this process.
    char piece[32] = {};
    EXPECT_EQ(::read(typed[0], piece, sizeof piece), 14);
    ::close(typed[0]);
}

TEST_F(SpawnedChildTest, TheEndIsTheExitCodeOrTheSignal)
{
    struct Case {
        const char* body;
        bool bySignal;
        int code;
        const char* out;
        const char* err;
    };
    const Case cases[] = {
        {"echo out; echo err >&2; exit 0\n", false, 0, "out\n", "err\n"},
        {"exit 3\n", false, 3, "", ""},
        {"exit 255\n", false, 255, "", ""},
        {"echo partial; kill -TERM $$\n", true, SIGTERM, "partial\n", ""},
        {"kill -KILL $$\n", true, SIGKILL, "", ""},
        // Reading the closed input gives its end at once.
        {"if read line; then echo got; else echo eof; fi\n", false, 0, "eof\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const Finished end = runScript(c.body);
        EXPECT_EQ(end.end.bySignal, c.bySignal);
        EXPECT_EQ(end.end.code, c.code);
        EXPECT_EQ(end.out, c.out);
        EXPECT_EQ(end.err, c.err);
        EXPECT_TRUE(noChildLeft());
    }
}

TEST_F(SpawnedChildTest, KillingTheGroupEndsTheChildAndWhatItStarted)
{
    const own_processes::OwnWord hang(300);
    script(root + "/tool", "sleep " + hang.text() + " & echo $!; wait\n");
    for (bool byDestructor : {false, true}) {
        SCOPED_TRACE(byDestructor ? "destructor" : "kill");
        std::string grandchild;
        int pid = -1;
        {
            SpawnedChild child;
            int error = 0;
            ASSERT_TRUE(child.start(root + "/tool", {}, error)) << error;
            pid = child.processId();
            char piece[64];
            while (grandchild.find('\n') == std::string::npos) {
                const SpawnedChild::Events events = child.wait(60000);
                ASSERT_TRUE(events.readable[SpawnedChild::Output]) << "no pid within a minute";
                const long got = child.read(SpawnedChild::Output, piece, sizeof piece);
                ASSERT_GT(got, 0);
                grandchild.append(piece, std::size_t(got));
            }
            if (!byDestructor) {
                child.killGroupAndReap();
                EXPECT_FALSE(child.running());
                EXPECT_FALSE(child.channelOpen(SpawnedChild::Output));
            }
        }
        EXPECT_FALSE(childGroupRemembered(pid));
        EXPECT_TRUE(noChildLeft());
        // The grandchild got SIGKILL with its group: gone, or a zombie until
        // whoever adopted it reaps it.
        const std::string stat = "/proc/" + grandchild.substr(0, grandchild.size() - 1) + "/stat";
        EXPECT_TRUE(gone(stat)) << stat;
    }
}

// A tool whose leader ends leaves nothing of its group running: what it
// started in the background is killed before the leader is reaped.
TEST_F(SpawnedChildTest, WhatTheToolLeftRunningEndsWithIt)
{
    const own_processes::OwnWord hang(300);
    struct Case {
        std::string body;
        int code;
    };
    const Case cases[] = {
        {"sleep " + hang.text() + " & echo $!\n", 0},
        {"sleep " + hang.text() + " & echo $!; exit 4\n", 4},
        {"sleep " + hang.text() + " >/dev/null 2>&1 & echo $!\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const Finished end = runScript(c.body);
        EXPECT_EQ(end.end.code, c.code);
        ASSERT_FALSE(end.out.empty());
        const std::string stat = "/proc/" + end.out.substr(0, end.out.size() - 1) + "/stat";
        EXPECT_TRUE(gone(stat)) << stat;
    }
}

// Threads that each run their own children side by side: every child
// gets its own arguments and pipes, and none is left.
TEST_F(SpawnedChildTest, SeveralThreadsRunChildrenSideBySide)
{
    constexpr int kThreads = 4, kEach = 25;
    std::vector<std::string> failures[kThreads];
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &failures] {
            for (int i = 0; i < kEach; ++i) {
                SpawnedChild child;
                int error = 0;
                const std::string expected = std::to_string(t) + " " + std::to_string(i) + "\n";
                if (!child.start("/bin/echo", {std::to_string(t), std::to_string(i)}, error)) {
                    failures[t].push_back("start failed: " + std::to_string(error));
                    continue;
                }
                const Finished end = runToEnd(child);
                if (end.out != expected || end.end.code != 0 || end.end.bySignal)
                    failures[t].push_back("got '" + end.out + "' for '" + expected + "'");
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (const std::vector<std::string>& failed : failures)
        EXPECT_TRUE(failed.empty()) << failed.front();
    EXPECT_TRUE(noChildLeft());
}

// A child whose group no fatal signal would end never runs on: with the
// table of groups full, the start fails as a shortage and leaves nothing.
TEST_F(SpawnedChildTest, AFullTableOfGroupsRefusesTheStart)
{
    std::vector<int> taken;
    for (int leader = 3000000; leader < 3100000 && rememberChildGroup(leader); ++leader)
        taken.push_back(leader);
    SpawnedChild child;
    int error = 0;
    EXPECT_FALSE(child.start("/bin/sh", {"-c", "exit 0"}, error));
    EXPECT_EQ(error, EAGAIN);
    EXPECT_FALSE(child.running());
    EXPECT_TRUE(noChildLeft());
    for (int leader : taken)
        forgetChildGroup(leader);
    EXPECT_TRUE(child.start("/bin/sh", {"-c", "exit 0"}, error)) << error;
}

TEST(ChildGroups, TheTableRemembersAndForgetsGroups)
{
    EXPECT_FALSE(rememberChildGroup(0));
    EXPECT_FALSE(rememberChildGroup(-5));
    EXPECT_TRUE(rememberChildGroup(999991));
    EXPECT_TRUE(rememberChildGroup(999992));
    EXPECT_TRUE(childGroupRemembered(999991));
    forgetChildGroup(999991);
    EXPECT_FALSE(childGroupRemembered(999991));
    EXPECT_TRUE(childGroupRemembered(999992));
    forgetChildGroup(999992);
    // A full table refuses, and takes again once a slot is free.
    int taken = 0;
    while (rememberChildGroup(1000000 + taken) && taken < 1000) ++taken;
    EXPECT_LT(taken, 1000);
    EXPECT_GT(taken, 0);
    forgetChildGroup(1000000);
    EXPECT_TRUE(rememberChildGroup(2000000));
    for (int i = 1; i < taken; ++i) forgetChildGroup(1000000 + i);
    forgetChildGroup(2000000);
    for (int i = 0; i < taken; ++i) EXPECT_FALSE(childGroupRemembered(1000000 + i));
}

// A group being reaped is no longer signalled by a fatal signal, but its
// leader is still a child of this process's own until it is forgotten.
TEST(ChildGroups, ARetiredGroupIsStillAChildOfOurOwn)
{
    EXPECT_FALSE(ownChild(999993));
    ASSERT_TRUE(rememberChildGroup(999993));
    EXPECT_TRUE(ownChild(999993));
    retireChildGroup(999993);
    EXPECT_FALSE(childGroupRemembered(999993));
    EXPECT_TRUE(ownChild(999993));
    EXPECT_FALSE(ownChild(-999993));
    // Its slot stays taken until it is forgotten.
    forgetChildGroup(999993);
    EXPECT_FALSE(ownChild(999993));
    retireChildGroup(999994);
    EXPECT_FALSE(ownChild(999994));
}

}  // namespace

// A run ended by a signal leaves no process behind: not a copy of itself,
// not the identifier command or diff tool it was waiting for, not what the
// tool started; and the caller reading its output sees the end of it. A
// signal in the program's first moments ends it like any other.

#include "e2e_faults.h"
#include "tests/own_processes.h"

#include <QDirIterator>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <random>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

// The process `pid` still runs (it exists and is no zombie).
bool running(const std::string& pid)
{
    const std::string text = readFile("/proc/" + pid + "/stat");
    const std::size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
}

// The processes whose working directory lies in `root`, with their names.
std::vector<std::string> processesIn(const std::string& root)
{
    std::vector<std::string> found;
    QDirIterator entries("/proc", QDir::Dirs | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        const QString name = QFileInfo(entries.next()).fileName();
        bool number = false;
        name.toInt(&number);
        if (!number)
            continue;
        const std::string cwd = QFileInfo("/proc/" + name + "/cwd").symLinkTarget().toStdString();
        if (cwd == root || cwd.rfind(root + "/", 0) == 0)
            found.push_back(name.toStdString() + " " + readFile("/proc/" + name.toStdString() + "/comm"));
    }
    return found;
}

// Waits up to `seconds` for no process to work in `root`; those left.
std::vector<std::string> leftAfter(const std::string& root, int seconds)
{
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    std::vector<std::string> left = processesIn(root);
    while (!left.empty() && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        left = processesIn(root);
    }
    return left;
}

// A run started with pipes of its own, so that the test sees when every
// holder of them has gone.
struct Started {
    pid_t pid = -1;
    int out = -1;
    int err = -1;
};

struct Ended {
    int status = -1;  // the wait status
    bool reaped = false;
    bool endOfOutput = false;  // both pipes reached their end
    std::string out, err;
};

class Signalled : public Faults {
protected:
    // The processes a case left behind when it failed.
    void TearDown() override
    {
        own_processes::endProcessesWith(hang);
        Faults::TearDown();
    }

    // The word of the sleeps of this test's tools ("$HANG" in their text).
    const std::string hang = own_processes::sleepWord(300);

    Started start(const std::vector<std::string>& args, const std::vector<std::string>& prefix = {})
    {
        Started run;
        int out[2], err[2];
        EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
        EXPECT_EQ(::pipe2(err, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        posix_spawn_file_actions_addchdir_np(&actions, work.c_str());
        std::vector<std::string> words = {"/usr/bin/env"};
        for (const QString& word : command(args, prefix)) words.push_back(word.toStdString());
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(&word[0]);
        argv.push_back(nullptr);
        EXPECT_EQ(::posix_spawn(&run.pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        ::close(err[1]);
        run.out = out[0];
        run.err = err[0];
        return run;
    }

    // Reads both pipes to their end and reaps the run, within `seconds`.
    Ended finish(Started& run, int seconds = 60)
    {
        Ended ended;
        const auto deadline = Clock::now() + std::chrono::seconds(seconds);
        int* fds[2] = {&run.out, &run.err};
        std::string* texts[2] = {&ended.out, &ended.err};
        while ((run.out >= 0 || run.err >= 0) && Clock::now() < deadline) {
            struct pollfd watched[2];
            for (int i = 0; i < 2; ++i) watched[i] = {*fds[i], POLLIN, 0};
            if (::poll(watched, 2, 100) <= 0)
                continue;
            for (int i = 0; i < 2; ++i) {
                if (*fds[i] < 0 || watched[i].revents == 0)
                    continue;
                char piece[4096];
                const ssize_t got = ::read(*fds[i], piece, sizeof piece);
                if (got > 0) {
                    texts[i]->append(piece, std::size_t(got));
                } else {
                    ::close(*fds[i]);
                    *fds[i] = -1;
                }
            }
        }
        ended.endOfOutput = run.out < 0 && run.err < 0;
        for (int* fd : fds)
            if (*fd >= 0) ::close(*fd), *fd = -1;
        while (!ended.reaped && Clock::now() < deadline + std::chrono::seconds(5)) {
            const pid_t got = ::waitpid(run.pid, &ended.status, WNOHANG);
            ended.reaped = got == run.pid;
            if (!ended.reaped)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!ended.reaped) {
            ADD_FAILURE() << "the run did not end";
            ::kill(run.pid, SIGKILL);
            ::waitpid(run.pid, &ended.status, 0);
        }
        return ended;
    }

    // The run ended through the fatal-signal handler for `signal`.
    static void expectCaught(const Ended& ended, int signal, const char* name)
    {
        if (signal == SIGKILL) {
            EXPECT_TRUE(WIFSIGNALED(ended.status) && WTERMSIG(ended.status) == SIGKILL) << ended.status;
            return;
        }
        EXPECT_TRUE(WIFEXITED(ended.status)) << "ended by signal " << WTERMSIG(ended.status);
        EXPECT_EQ(WEXITSTATUS(ended.status), 19);
        EXPECT_EQ(ended.err, std::string("Caught signal: (") + name + ")\nPlease contact Ondrel.\n");
    }

    // Waits up to a minute for `path` to hold at least `bytes` bytes; false
    // when the run `pid` ended first or the minute passed.
    static bool waitForBytes(const std::string& path, long bytes, pid_t pid)
    {
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        while (Clock::now() < deadline) {
            struct stat status {};
            if (::stat(path.c_str(), &status) == 0 && status.st_size >= bytes)
                return true;
            siginfo_t info {};
            if (::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid)
                return false;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return false;
    }
};

// The identifier command runs once per file; each run is signalled after a
// seeded number of commands has started, so that the signal falls among the
// starts of commands, wherever the machine's speed puts them.
TEST_F(Signalled, SignalsWhileCommandsStartLeaveNoProcessAndCloseTheOutput)
{
    const std::vector<std::string> sources = makeSources(300, 3);
    const std::string started = root + "/started";
    const std::string tool = root + "/ident.sh";
    writeFile(tool, "echo x >> '" + started + "'\nexec /bin/echo v1 \"$1\"\n");
    std::mt19937 random(20261213);
    std::uniform_int_distribution<int> commands(1, 100);
    // A little later than the count, so that the signal falls anywhere in
    // the cycle of one command: its run, the reading of its output, the next
    // start.
    std::uniform_int_distribution<int> lateness(0, 3000);
    for (int i = 0; i < 60; ++i) {
        const int signal = i % 3 == 2 ? SIGKILL : SIGTERM;
        const int after = commands(random);
        const int late = lateness(random);
        SCOPED_TRACE(std::string(signal == SIGKILL ? "SIGKILL" : "SIGTERM") + " " + std::to_string(late) +
                     " us after " + std::to_string(after) + " commands");
        QFile::remove(QString::fromStdString(started));
        QFile::remove(QString::fromStdString(database));
        Started run = start(runArgs(sources, {"-ident", "sh " + tool + " %BF"}));
        ASSERT_TRUE(waitForBytes(started, 2L * after, run.pid));
        std::this_thread::sleep_for(std::chrono::microseconds(late));
        ::kill(run.pid, signal);
        const Ended ended = finish(run);
        expectCaught(ended, signal, "SIGTERM");
        // A process left behind would fail every later round too.
        ASSERT_TRUE(ended.endOfOutput) << "something still holds the run's output";
        const std::vector<std::string> left = leftAfter(root, 30);
        ASSERT_TRUE(left.empty()) << left.front();
    }
}

// The tool sleeps; the run is signalled. SIGTERM ends the tool's whole
// group through the handler; SIGKILL ends the tool itself, which dies with
// its parent.
TEST_F(Signalled, ASignalledRunTakesTheToolItWaitsForWithIt)
{
    const std::string a = src + "/a.c";
    writeFile(a, lines(10));
    writeErr(errOf(a), {{a, 3, 1, 100}, {a, 6, 2, 200}});
    const std::string baseline = root + "/first.sup";
    ASSERT_EQ(sedimark({"-op", out, "-sop", src, "-sf", baseline, a}).status, 0);
    writeFile(a, lines(12));
    const std::string pidFile = root + "/tool.pid";
    struct Case {
        const char* name;
        int signal;
        const char* option;
        const char* body;
    };
    const Case cases[] = {
        {"identifier, SIGTERM", SIGTERM, "-ident", "echo $$ > \"$PIDFILE\"; exec sleep $HANG\n"},
        {"identifier's child, SIGTERM", SIGTERM, "-ident", "sleep $HANG & echo $! > \"$PIDFILE\"; wait\n"},
        {"diff tool, SIGTERM", SIGTERM, "-sdt", "echo $$ > \"$PIDFILE\"; exec sleep $HANG\n"},
        {"diff tool's child, SIGTERM", SIGTERM, "-sdt", "echo 1d1; sleep $HANG & echo $! > \"$PIDFILE\"; wait\n"},
        {"identifier, SIGKILL", SIGKILL, "-ident", "echo $$ > \"$PIDFILE\"; exec sleep $HANG\n"},
        {"diff tool, SIGKILL", SIGKILL, "-sdt", "echo 1d1; echo $$ > \"$PIDFILE\"; exec sleep $HANG\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(QString::fromStdString(pidFile));
        writeFile(database, readFile(baseline));
        const std::string tool = root + "/tool.sh";
        writeFile(tool, "PIDFILE='" + pidFile + "'\nHANG=" + hang + "\n" + c.body);
        Started run = start({"-op", out, "-sop", src, c.option, "sh " + tool + " %BF", a});
        ASSERT_TRUE(waitForBytes(pidFile, 2, run.pid));
        // The pid is written before the sleep starts: wait for its line.
        std::string pid;
        for (int i = 0; i < 6000 && (pid = readFile(pidFile)).find('\n') == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        pid = QString::fromStdString(pid).trimmed().toStdString();
        ASSERT_FALSE(pid.empty());
        ASSERT_TRUE(running(pid));
        ::kill(run.pid, c.signal);
        const Ended ended = finish(run);
        expectCaught(ended, c.signal, "SIGTERM");
        EXPECT_TRUE(ended.endOfOutput);
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        while (running(pid) && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_FALSE(running(pid)) << "the sleep " << pid << " outlived the run";
        const std::vector<std::string> left = leftAfter(root, 30);
        ASSERT_TRUE(left.empty()) << left.front();
    }
}

// The signal comes at the first moment of main, before it runs any of its
// own code (a preloaded library raises it); the handlers are already there.
TEST_F(Signalled, ASignalAtTheFirstMomentOfMainEndsTheRunThroughTheHandler)
{
    const std::string marker = root + "/raised";
    const std::string a = src + "/a.c";
    writeFile(a, lines(3));
    writeErr(errOf(a), {{a, 1, 1, 100}});
    struct Case {
        int signal;
        const char* name;
    };
    for (const Case& c : {Case{SIGTERM, "SIGTERM"}, Case{SIGINT, "SIGINT"}, Case{SIGHUP, "SIGHUP"},
                          Case{SIGQUIT, "SIGQUIT"}}) {
        SCOPED_TRACE(c.name);
        QFile::remove(QString::fromStdString(marker));
        const std::vector<std::string> preload = {
            "/usr/bin/env", std::string("LD_PRELOAD=") + SEDIMARK_EARLY_SIGNAL_SO,
            "SEDIMARK_TEST_SIGNAL=" + std::to_string(c.signal), "SEDIMARK_TEST_MARKER=" + marker,
            // The sanitizers' runtime accepts a library loaded before it.
            "ASAN_OPTIONS=verify_asan_link_order=0"};
        Started run = start({"-op", out, a}, preload);
        const Ended ended = finish(run);
        EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(marker))) << "the signal was not raised";
        expectCaught(ended, c.signal, c.name);
        EXPECT_EQ(ended.out, "");
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(database)));
    }
}

}  // namespace
}  // namespace e2e

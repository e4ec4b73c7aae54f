#pragma once
// A child process started without copying this one: the program replaces a
// child that shares this process's memory until it runs (so starting it
// costs what starting a program costs, whatever this process's size). The
// child leads a process group of its own, reads its standard input from
// /dev/null, writes its standard output and standard error to pipes that
// this process reads, starts with an empty signal mask and the default
// action for every signal this process catches or ignores for itself
// (SIGPIPE, SIGXFSZ), and is killed when this process dies. While it runs
// its group is remembered (platform/ChildGroups.h) so that a fatal signal
// ends it.

#include <string>
#include <vector>

class SpawnedChild {
public:
    enum Channel { Output = 0, Error = 1 };

    // What woke a wait.
    struct Events {
        bool readable[2] = {false, false};  // bytes or the end of a channel
        bool ended = false;                 // the child has ended (not reaped yet)
    };

    // How a reaped child ended: its exit code, or the signal that ended it.
    struct End {
        bool bySignal = false;
        int code = 0;
    };

    SpawnedChild() = default;
    // A child that still runs is killed with its group and reaped.
    ~SpawnedChild();
    SpawnedChild(const SpawnedChild&) = delete;
    SpawnedChild& operator=(const SpawnedChild&) = delete;

    // Starts `program` (looked up as programToRun does) with `arguments`
    // after it, in the environment of this process. Signals are held during
    // the start, so that a fatal one is handled only once the child's group
    // is remembered. False with `error` (an errno value) when it could not
    // be started: no such program, not executable, empty name, no
    // resources; nothing is left running then. Only once per object.
    bool start(const std::string& program, const std::vector<std::string>& arguments, int& error);

    // Waits at most `milliseconds` (0: only looks) for bytes or the end on
    // an open channel, or for the child's end. Nothing set when the time
    // ran out or the wait failed.
    Events wait(int milliseconds);

    // Reads what `channel` holds now, at most `size` bytes. The count read;
    // 0 when the channel has ended (it is closed then; so is one that
    // failed); -1 when nothing is there yet.
    long read(Channel channel, char* buffer, unsigned long size);

    bool channelOpen(Channel channel) const { return m_pipe[channel] >= 0; }
    // The child's process id (and its group's), -1 when it is not running.
    int processId() const { return m_pid; }
    // Started and not reaped yet.
    bool running() const { return m_pid > 0; }

    // Reaps a child that has ended (wait() said so); false when it still
    // runs or was never started.
    bool reap(End& end);

    // Kills the child's whole group and reaps the child; nothing when it is
    // not running.
    void killGroupAndReap();

private:
    void finishReap(int status, End* end);
    void closeChannel(Channel channel);

    int m_pid = -1;
    int m_pidfd = -1;
    int m_pipe[2] = {-1, -1};
};

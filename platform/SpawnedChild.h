#pragma once
// A child process started without copying this one: the program replaces a
// child that shares this process's memory until it runs (so starting it
// costs what starting a program costs, whatever this process's size). The
// child leads a process group of its own, reads its standard input from
// /dev/null, writes its standard output and standard error to pipes that
// this process reads, starts with an empty signal mask and the default
// action for every signal this process catches or ignores for itself
// (SIGPIPE, SIGXFSZ) - a signal the caller of this process ignored stays
// ignored, those two included - and is killed when this process dies.
// While it runs its group is remembered (platform/ChildGroups.h) so that a
// fatal signal ends it; when its leader ends, what is left of its group is
// killed before the leader is reaped, so no process of its group outlives
// its end (what it moved to other groups: platform/ToolOrphans.h).
//
// A signal is sent only to a child not reaped yet: its process id (and its
// group's) cannot name another process then. This holds as long as SIGCHLD
// is not ignored (installSignalHandlers sets it to its default); a child
// reaped by someone else all the same is only forgotten.
//
// Threads: one object belongs to one thread at a time; different objects
// may start, wait for and kill their children from several threads at once.

#include "platform/Descriptor.h"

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

    static constexpr int defaultKillWaitMilliseconds = 30000;

    // `killWaitMilliseconds` bounds the wait for a killed child's end (a
    // process stuck in the kernel does not end at SIGKILL): one still there
    // after it is left unreaped and forgotten (its group's place freed); it
    // is then reaped as an adopted orphan (platform/ToolOrphans.h).
    explicit SpawnedChild(int killWaitMilliseconds = defaultKillWaitMilliseconds);
    // A child that still runs is killed with its group and reaped.
    ~SpawnedChild();
    SpawnedChild(const SpawnedChild&) = delete;
    SpawnedChild& operator=(const SpawnedChild&) = delete;

    // Starts `program` (looked up as programToRun does) with `arguments`
    // after it, in the environment of this process. Every signal is held in
    // the calling thread during the start, so that a fatal one is handled
    // only once the child's group is remembered. False with `error` (an
    // errno value) when it could not be started: no such program, not
    // executable, empty name (ENOENT, EACCES...), or no process, descriptor
    // or memory to be had (isProcessShortage in platform/ResourceShortage.h;
    // EAGAIN also when the table of running groups is full); nothing is left
    // running then. Only once per object.
    bool start(const std::string& program, const std::vector<std::string>& arguments, int& error);

    // Waits at most `milliseconds` (0: only looks; negative: no bound) for
    // bytes or the end on an open channel, or for the child's end. Nothing
    // set when the time ran out or the wait failed. Where the system gives
    // no descriptor for a child's end (no pidfd_open), the end is looked
    // for every few milliseconds instead.
    Events wait(int milliseconds);

    // Reads what `channel` holds now, at most `size` bytes. The count read;
    // 0 when the channel has ended (it is closed then; so is one that
    // failed); -1 when nothing is there yet.
    long read(Channel channel, char* buffer, unsigned long size);

    bool channelOpen(Channel channel) const { return m_pipe[channel].valid(); }
    // The child's process id (and its group's), -1 when it is not running.
    int processId() const { return m_pid; }
    // Started and not reaped yet.
    bool running() const { return m_pid > 0; }

    // Reaps a child that has ended (wait() said so), after killing what is
    // left of its group; false when it still runs or was never started.
    bool reap(End& end);

    // Kills the child's whole group and reaps the child (waiting at most the
    // kill wait); nothing when it is not running.
    void killGroupAndReap();

private:
    enum class State { Running, Ended, Gone };
    State state() const;
    Events poll(int milliseconds) const;
    void killGroup() const;
    bool reapWithin(int milliseconds, int& status);
    void finishReap(int status, End* end);
    void closeChannel(Channel channel);

    int m_killWait;
    int m_pid = -1;
    Descriptor m_pidfd;
    Descriptor m_pipe[2];
};

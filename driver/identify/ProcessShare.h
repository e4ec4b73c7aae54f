#pragma once
// The run's share of the processes it may have. The tools it starts and its
// own threads count against one limit (the user's process limit, a control
// group's pids.max), and at most `places` tools run at once. One rule keeps
// the two from waiting on each other: a tool holds a place only while it is
// being started or runs. A start that finds no process (EAGAIN) gives its
// place back, and only then waits for one of the run's own tools to end or
// one of its threads to leave; so neither the run's own thread nor a worker
// ever waits while it holds what the other waits for.
//
// It also tells, for each tool, whether anything else of the run held a
// process beside it while it ran: a tool whose own children found no
// process may have failed only because of them.
//
// Threads: every operation is safe from any thread.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

class ProcessShare {
public:
    // The run's share: one place per core, at most 16.
    static ProcessShare& instance();
    // A share of its own with `places` places (at least one).
    explicit ProcessShare(unsigned places);
    ProcessShare(const ProcessShare&) = delete;
    ProcessShare& operator=(const ProcessShare&) = delete;

    // One tool's hold on the share, from its start to its end.
    struct Tool {
        bool placed = false;
        // The starts of tools and threads when it started, and whether
        // anything else of the run held a process then.
        std::uint64_t starts = 0;
        bool besideAtStart = false;
    };

    // Starts a tool: takes a place (waiting while `places` tools run), then
    // calls `tryStart`, which starts it or sets `error` (an errno value) and
    // returns false. When it finds no process (EAGAIN) the place goes back
    // and the start waits for a tool of the run to end or one of its threads
    // to leave, then tries again; a worker thread that finds nothing to wait
    // for gives up (takeLeave() tells it then), and the run's own thread first
    // asks a worker to leave. True when the tool started: it holds its place
    // until endTool. False, with `error` the last failure, otherwise.
    bool startTool(const std::function<bool(int&)>& tryStart, Tool& tool, int& error);
    // Anything else of the run (a tool or a thread) held a process at some
    // moment since `tool` started.
    bool beside(const Tool& tool);
    // The tool started by startTool has ended and been reaped: its place
    // goes back. Does nothing for a tool that holds none.
    void endTool(Tool& tool);

    // The threads that work beside the run's own thread: `shed` asks one of
    // them to leave (false when none is left to ask). None: no such threads.
    void setShedding(std::function<bool()> shed);
    // One of those threads has started, or has left (it counts as a process
    // of the run while it lives).
    void noteThreadStarted();
    void noteThreadLeft();
    // The calling thread is one of those threads (it gives up its work and
    // leaves rather than wait for the run's own thread).
    static void markWorkerThread();
    // Whether the calling worker thread found no process and nothing to wait
    // for (it gives up its work and leaves); clears it.
    static bool takeLeave();

private:
    // A start failed for want of a process after the moment `seen`: waits
    // until one of the run's tools ended or one of its threads left since
    // then; true: try again. False when nothing of the run's own is left to
    // wait for.
    bool waitForProcess(std::uint64_t seen);

    std::mutex m_mutex;
    std::condition_variable m_changed;
    // Counts the tools that ended and the threads that left.
    std::uint64_t m_moment = 0;
    // Counts the tools and threads that started.
    std::uint64_t m_starts = 0;
    unsigned m_places = 0;
    unsigned m_maxPlaces = 1;
    unsigned m_running = 0;
    unsigned m_threads = 0;
    std::function<bool()> m_shed;
};

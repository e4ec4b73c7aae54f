#pragma once
// The run's share of the processes it may have. Its own threads and the
// tools it starts count against one limit (the user's process limit, a
// control group's pids.max): a start that finds no process while tools or
// threads of the run itself hold them waits for one of them instead of
// failing. One object for the process.
//
// It also bounds the tools that run at once: one per core, at most 16.
//
// Threads: every operation is safe from any thread.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

class ProcessShare {
public:
    static ProcessShare& instance();

    // Waits for a place for one more tool (while as many run as allowed).
    void takePlace();
    // Gives back a place taken (the tool has been reaped, or never started).
    void givePlace();
    // A tool holding a place started; it ends with noteToolEnded.
    void noteToolStarted();
    // A tool started has ended and been reaped.
    void noteToolEnded();

    // A moment to hand to waitForProcess: taken before a start is tried.
    std::uint64_t moment();
    // A start failed for want of a process (EAGAIN) after `seen`. Waits
    // until one of the run's own tools ended, or one of its threads left,
    // since then; true: try again. On the run's own thread an idle thread is
    // asked to leave while no tool runs. False when nothing of the run's own
    // is left to wait for: no tool runs, and no thread can leave for this
    // one (a worker thread that finds none running leaves itself: see
    // leaving()).
    bool waitForProcess(std::uint64_t seen);

    // The threads that work beside the run's own thread: `shed` asks one of
    // them to leave (false when none is left to ask). None: no such threads.
    void setShedding(std::function<bool()> shed);
    // One of those threads has left (it no longer counts as a process).
    void noteThreadLeft();
    // The calling thread is one of those threads (it may give up its work
    // and leave rather than wait for the run's own thread).
    static void markWorkerThread();
    // The calling worker thread found no process and nothing to wait for:
    // it gives up its work and leaves.
    static bool leaving();
    // As leaving(), and clears it (the thread leaves now).
    static bool takeLeave();

private:
    ProcessShare();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::uint64_t m_moment = 0;
    unsigned m_places = 0;
    unsigned m_maxPlaces = 1;
    unsigned m_running = 0;
    std::function<bool()> m_shed;
};

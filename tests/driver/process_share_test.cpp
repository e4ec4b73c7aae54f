// The process share between the run's own thread, the threads of the work
// ahead and the tools they start: no two of them ever wait on each other,
// and a tool run alone has nothing of the run beside it.

#include "driver/identify/ProcessShare.h"
#include "driver/identify/WorkAhead.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <mutex>
#include <thread>

namespace {

// Does `work` on a thread of its own; a run that is still waiting after two
// minutes is a wait without a way out: the test cannot join the thread, so
// it says so and ends the process.
void endsOrAbort(const std::function<void()>& work)
{
    std::packaged_task<void()> task(work);
    std::future<void> done = task.get_future();
    std::thread thread(std::move(task));
    if (done.wait_for(std::chrono::minutes(2)) != std::future_status::ready) {
        std::fprintf(stderr, "the run's thread and a worker wait for each other\n");
        std::abort();
    }
    thread.join();
    done.get();
}

// A flag one thread raises and another waits for.
class Signal {
public:
    void raise()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_raised = true;
        }
        m_changed.notify_all();
    }
    void wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_raised; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_raised = false;
};

// One place for a tool and one worker (a machine that shows one CPU), and a
// process limit that is full when it matters: the run's own thread takes the
// place and its start finds no process just as the worker comes for the
// place with a tool of its own, whose start finds none either. The worker
// gives up its job and leaves, and the run's own start then succeeds.
TEST(ProcessShare, TheRunsThreadAndAWorkerNeverWaitForEachOtherUnderAFullLimit)
{
    endsOrAbort([] {
        ProcessShare share(1);
        WorkAhead ahead(1, share);
        ASSERT_EQ(ahead.threads(), 1u);
        Signal workerCame;
        bool workerStarted = true;
        int workerError = 0;
        const auto job = ahead.add(
            [&] {
                ProcessShare::Tool tool;
                workerCame.raise();
                workerStarted = share.startTool(
                    [](int& error) {
                        error = EAGAIN;
                        return false;
                    },
                    tool, workerError);
                share.endTool(tool);
            },
            true);
        ProcessShare::Tool tool;
        int tries = 0;
        int error = 0;
        const bool started = share.startTool(
            [&](int& failure) {
                if (++tries > 1)
                    return true;
                // The worker now waits for the place this start holds.
                workerCame.wait();
                failure = EAGAIN;
                return false;
            },
            tool, error);
        EXPECT_TRUE(started);
        EXPECT_EQ(tries, 2);
        share.endTool(tool);
        // The start went on only once the worker had left, its job done.
        EXPECT_TRUE(job->begun());
        EXPECT_FALSE(workerStarted);
        EXPECT_EQ(workerError, EAGAIN);
    });
}

// A start that finds no process while nothing of the run's own holds one
// fails at once, with the system's reason: there is nothing to wait for.
TEST(ProcessShare, AStartThatFindsNoProcessWithNothingToWaitForFails)
{
    endsOrAbort([] {
        ProcessShare share(2);
        ProcessShare::Tool tool;
        int error = 0;
        EXPECT_FALSE(share.startTool(
            [](int& failure) {
                failure = EAGAIN;
                return false;
            },
            tool, error));
        EXPECT_EQ(error, EAGAIN);
        // Another reason is not waited on either; the place went back.
        EXPECT_FALSE(share.startTool(
            [](int& failure) {
                failure = ENOENT;
                return false;
            },
            tool, error));
        EXPECT_EQ(error, ENOENT);
        EXPECT_TRUE(share.startTool([](int&) { return true; }, tool, error));
        EXPECT_FALSE(share.beside(tool));
        share.endTool(tool);
    });
}

// Beside: a tool is crowded when another tool or a thread of the run held a
// process at any moment while it ran; run alone it is not, and the threads
// come back only when the tool failed alone too.
TEST(ProcessShare, AToolRunAloneHasNothingOfTheRunBesideIt)
{
    const auto start = [](ProcessShare& share, ProcessShare::Tool& tool) {
        int error = 0;
        ASSERT_TRUE(share.startTool([](int&) { return true; }, tool, error));
    };
    for (const bool succeedsAlone : {true, false}) {
        SCOPED_TRACE(succeedsAlone ? "succeeds alone" : "fails alone too");
        ProcessShare share(4);
        {
            // Two tools, the second started while the first runs: each has
            // the other beside it, the first although it started alone.
            ProcessShare::Tool first, second;
            start(share, first);
            EXPECT_FALSE(share.beside(first));
            start(share, second);
            EXPECT_TRUE(share.beside(first));
            EXPECT_TRUE(share.beside(second));
            share.endTool(first);
            share.endTool(second);
        }
        WorkAhead ahead(3, share);
        ASSERT_EQ(ahead.threads(), 3u);
        ProcessShare::Tool crowded;
        start(share, crowded);
        EXPECT_TRUE(share.beside(crowded));
        share.endTool(crowded);
        bool alone = false;
        EXPECT_EQ(ahead.runAlone([&] {
            ProcessShare::Tool tool;
            start(share, tool);
            alone = !share.beside(tool);
            share.endTool(tool);
            return succeedsAlone;
        }),
                  succeedsAlone);
        EXPECT_TRUE(alone);
        EXPECT_EQ(ahead.threads(), succeedsAlone ? 0u : 3u);
        // Work goes on either way: a job added is done (at once without
        // threads).
        bool done = false;
        ahead.add([&] { done = true; }, true)->begin();
        EXPECT_TRUE(done);
    }
}

} // namespace

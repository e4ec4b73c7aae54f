#pragma once
// Work of the run started ahead of its turn on a few threads of its own: the
// identification of files the run is about to meet, and the diff tool's run
// for those whose identifier changed. The run's own thread says which work
// it expects and, when its turn comes, takes the result (waiting for it if
// need be) and logs and applies it as if the work were done just then, so
// that what the run stores and logs keeps the order of its files.
//
// The threads are bounded by the cores, by the descriptors the process has
// free and by its limit on its data. Work that meets a shortage of descriptors or memory is given up
// and left to the run's own thread, which then needs no more of them than
// it did alone. The threads and the tools share the process limit
// (ProcessShare): a thread that finds no process for a tool while none of
// the run's tools runs leaves, and one is asked to leave when the run's own
// thread finds none. Work still queued when the object goes is dropped;
// work begun is waited for.

#include "driver/identify/ChildRun.h"
#include "driver/identify/Identification.h"
#include "driver/identify/ProcessShare.h"

#include <QHashFunctions>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

class WorkAhead {
public:
    // The diff tool's run for one file, decided and made ahead: `ran` is
    // false when the file turned out not to need it, or when the run was
    // given up (the run then starts the tool itself).
    struct ToolRun {
        bool ran = false;
        QString program;
        QStringList arguments;
        ChildRun run;
    };

    // Starts up to `threads` threads (fewer when the system gives fewer;
    // threads() says how many), counted in `share`. Work posted without a
    // thread is done at once.
    explicit WorkAhead(unsigned threads, ProcessShare& share = ProcessShare::instance());
    // Drops the work not begun and waits for the work begun.
    ~WorkAhead();
    WorkAhead(const WorkAhead&) = delete;
    WorkAhead& operator=(const WorkAhead&) = delete;

    // As many threads as the machine has cores, at most 16, and fewer
    // when few descriptors are free (none below about 40) or the limit on
    // the process's data is small (one per 64 MiB of it).
    static unsigned threadsForCores();
    unsigned threads() const { return static_cast<unsigned>(m_threads.size()); }

    // Does `again` (a tool's run that failed while others of the run ran
    // beside it) with no thread of the work ahead left: they end the jobs
    // in their hands and stop, the jobs queued waiting for them. When
    // `again` succeeds (true) the rest of the run does its work one piece at
    // a time on the run's own thread; when it fails too, the threads start
    // again. Gives what `again` gave. The run's own thread only.
    bool runAlone(const std::function<bool()>& again);

    // Work begun once, by a thread, or by the run's own thread when it
    // needs the result before a thread has begun it: a batch of pieces done
    // in the order they were added, or one piece alone. What a piece raises
    // stops the job (the pieces after it are dropped, and their results
    // never come) and is kept for the run's own thread, which raises it
    // when it takes a result of the job: nothing escapes a thread.
    class Job {
    public:
        // Does the pieces unless they were begun already, and lets go of them.
        void begin()
        {
            if (m_begun.exchange(true))
                return;
            try {
                for (std::function<void()>& piece : m_pieces) piece();
            } catch (...) {
                m_failure = std::current_exception();
            }
            // The results of the pieces not done are broken promises now.
            m_pieces.clear();
        }
        bool begun() const { return m_begun.load(); }
        // Raises what a piece of the job raised, if one did (once the
        // result asked for has come, or was broken).
        void raiseFailure() const
        {
            if (m_failure)
                std::rethrow_exception(m_failure);
        }

    private:
        friend class WorkAhead;
        std::atomic<bool> m_begun{false};
        std::exception_ptr m_failure;
        std::vector<std::function<void()>> m_pieces;
    };

    // Where a piece that decides to start a child puts the job that runs it.
    struct Later {
        std::shared_ptr<Job> job;
    };

    // Adds `piece` to the batch being gathered, which is queued once it holds
    // a few pieces (one wake of a thread per batch, not per piece) or at
    // flush(); gives the batch. A piece that runs a tool (`tool`: some
    // milliseconds, where a digest takes microseconds) is queued at once as
    // a job of its own, so that tools run side by side, one per thread
    // (and the run's own thread, coming to one first, runs one tool, not a
    // batch of them). The run's own thread only.
    std::shared_ptr<Job> add(std::function<void()> piece, bool tool = false);
    // Queues the batch being gathered.
    void flush();
    // Queues `piece` alone, before the batches (a tool's run decided on by
    // a piece of a batch, which the run will soon wait for), and notes it in
    // `later`; without a thread, does it now. Safe from any thread.
    void postFirst(std::function<void()> piece, Later& later);

    // The identification of `path` will be taken from `result`, which `job`
    // gives (none: the work was given up, and the run does it itself).
    // `toolRun` names the diff tool's run the same job decides on, if any:
    // once the identification is taken, a run that was not made is
    // forgotten, since nothing will ask for it.
    void expectIdentification(const QString& path, std::shared_future<std::optional<Identification>> result,
                              std::shared_ptr<Job> job, std::optional<std::string> toolRun = std::nullopt);
    // The diff tool's run for the file `name` will be taken from `result`:
    // `job` decides on it (`decided` is set then), noting in `later` the
    // job that runs the tool.
    void expectToolRun(const std::string& name, std::shared_future<ToolRun> result, std::shared_future<void> decided,
                       std::shared_ptr<Later> later, std::shared_ptr<Job> job);

    // The identification expected for `path`, waited for and forgotten;
    // none when none was expected or the work was given up. Raises what
    // the job that made it raised.
    std::optional<Identification> takeIdentification(const QString& path);
    // The diff tool's run expected for `name`, likewise (one that did not
    // run when none was expected).
    std::optional<ToolRun> takeToolRun(const std::string& name);

private:
    template <class Result>
    struct Expected {
        std::shared_future<Result> result;
        std::shared_ptr<Job> job;
        std::shared_future<void> decided;
        std::shared_ptr<Later> later;
        std::optional<std::string> toolRun;
    };
    // Forgets the diff tool's run expected for `name` when its job decided
    // not to make it (an unchanged file: nothing will take it).
    void forgetRunNotMade(const std::string& name);
    // Begins `job` here when no thread has begun it.
    void beginHere(const std::shared_ptr<Job>& job);
    void queue(std::shared_ptr<Job> job, bool first);
    // Starts the threads wanted; stops them all (their jobs in hand done).
    void startThreads();
    void stopThreads();
    void serve();
    // Asks one thread to leave (the run's own thread found no process for
    // a tool): false when none is left to ask.
    bool shed();
    // `result`'s value, or what `job` (or `run`) raised when it never came.
    template <class Result>
    static Result resultOf(const std::shared_future<Result>& result, const Job& job, const Job* run = nullptr);

    ProcessShare& m_share;
    unsigned m_wanted = 0;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::shared_ptr<Job>> m_queue;
    bool m_stopping = false;
    // The threads still serving, and those asked to leave.
    unsigned m_alive = 0;
    unsigned m_leave = 0;
    std::vector<std::thread> m_threads;
    // The batch being gathered. Touched by the run's own thread only, as
    // are the expectations.
    std::shared_ptr<Job> m_gathering;
    std::unordered_map<QString, Expected<std::optional<Identification>>> m_identifications;
    std::unordered_map<std::string, Expected<ToolRun>> m_toolRuns;
};

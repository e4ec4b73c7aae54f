#pragma once
// Work of the run started ahead of its turn on a few threads of its own: the
// identification of files the run is about to meet, and the diff tool's run
// for those whose identifier changed. The run's own thread says which work
// it expects and, when its turn comes, takes the result (waiting for it if
// need be) and logs and applies it as if the work were done just then, so
// that what the run stores and logs keeps the order of its files.
//
// The threads are bounded by the cores and by the descriptors the process
// has free. Work that meets a shortage of descriptors or memory is given up
// and left to the run's own thread, which then needs no more of them than
// it did alone. Work still queued when the object goes is dropped; work
// begun is waited for.

#include "driver/identify/ChildRun.h"
#include "driver/identify/Identification.h"

#include <QHashFunctions>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <deque>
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
    // threads() says how many). Work posted without a thread is done at once.
    explicit WorkAhead(unsigned threads);
    // Drops the work not begun and waits for the work begun.
    ~WorkAhead();
    WorkAhead(const WorkAhead&) = delete;
    WorkAhead& operator=(const WorkAhead&) = delete;

    // As many threads as the machine has cores, at most 16, and fewer
    // when few descriptors are free (none below about 40).
    static unsigned threadsForCores();
    unsigned threads() const { return static_cast<unsigned>(m_threads.size()); }

    // A piece of work, begun once: by a thread, or by the run's own thread
    // when it needs the result before a thread has begun it.
    class Job {
    public:
        explicit Job(std::function<void()> work) : m_work(std::move(work)) {}
        // Does the work unless it was begun already, and lets go of it.
        void begin()
        {
            if (m_begun.exchange(true))
                return;
            m_work();
            m_work = nullptr;
        }
        bool begun() const { return m_begun.load(); }

    private:
        std::atomic<bool> m_begun{false};
        std::function<void()> m_work;
    };

    // Queues `work` behind the work queued before it (first in, first
    // begun); without a thread, does it now.
    std::shared_ptr<Job> post(std::function<void()> work);

    // The identification of `path` will be taken from `result`, which `job`
    // gives (none: the work was given up, and the run does it itself).
    void expectIdentification(const QString& path, std::shared_future<std::optional<Identification>> result,
                              std::shared_ptr<Job> job);
    // The diff tool's run for the file `name` will be taken from `result`,
    // which `job` gives.
    void expectToolRun(const std::string& name, std::shared_future<ToolRun> result, std::shared_ptr<Job> job);

    // The identification expected for `path`, waited for and forgotten;
    // none when none was expected or the work was given up.
    std::optional<Identification> takeIdentification(const QString& path);
    // The diff tool's run expected for `name`, likewise (one that did not
    // run when none was expected).
    std::optional<ToolRun> takeToolRun(const std::string& name);

private:
    template <class Result>
    struct Expected {
        std::shared_future<Result> result;
        std::shared_ptr<Job> job;
    };
    // The result `expected` gives, begun here when no thread has begun it.
    template <class Result>
    Result take(const Expected<Result>& expected);
    void serve();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::shared_ptr<Job>> m_queue;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
    // Touched by the run's own thread only.
    std::unordered_map<QString, Expected<std::optional<Identification>>> m_identifications;
    std::unordered_map<std::string, Expected<ToolRun>> m_toolRuns;
};

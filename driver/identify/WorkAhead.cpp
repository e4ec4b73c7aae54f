#include "driver/identify/WorkAhead.h"

#include "platform/FileRewrite.h"

#include <algorithm>
#include <system_error>

WorkAhead::WorkAhead(unsigned threads)
{
    m_threads.reserve(threads);
    try {
        for (unsigned i = 0; i < threads; ++i) m_threads.emplace_back([this] { serve(); });
    } catch (const std::system_error&) {
        // No thread more (a limit on processes, say): the work ahead is done
        // by those that started, and with none the run does its own.
    }
}

WorkAhead::~WorkAhead()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        m_queue.clear();
    }
    m_wake.notify_all();
    for (std::thread& thread : m_threads) thread.join();
}

unsigned WorkAhead::threadsForCores()
{
    // A thread holds up to 8 descriptors while it starts a child; 32 stay
    // for the run's own files (the database, its journal, a diagnostics
    // file).
    const std::size_t free = freeDescriptorCount();
    const std::size_t byDescriptors = free > 32 ? (free - 32) / 8 : 0;
    return static_cast<unsigned>(
        std::min<std::size_t>(byDescriptors, std::clamp(std::thread::hardware_concurrency(), 1u, 16u)));
}

std::shared_ptr<WorkAhead::Job> WorkAhead::post(std::function<void()> work)
{
    auto job = std::make_shared<Job>(std::move(work));
    if (m_threads.empty()) {
        job->begin();
        return job;
    }
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back(job);
    }
    m_wake.notify_one();
    return job;
}

void WorkAhead::serve()
{
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_stopping)
                return;
            job = std::move(m_queue.front());
            m_queue.pop_front();
        }
        // A job hands its failures to whoever takes its result.
        job->begin();
    }
}

void WorkAhead::expectIdentification(const QString& path, std::shared_future<std::optional<Identification>> result,
                                     std::shared_ptr<Job> job)
{
    m_identifications[path] = {std::move(result), std::move(job)};
}

void WorkAhead::expectToolRun(const std::string& name, std::shared_future<ToolRun> result, std::shared_ptr<Job> job)
{
    m_toolRuns[name] = {std::move(result), std::move(job)};
}

template <class Result>
Result WorkAhead::take(const Expected<Result>& expected)
{
    // On a busy machine the threads may not have come to it yet: the run
    // does it rather than wait (a job already begun is waited for).
    expected.job->begin();
    {
        // The jobs the run began itself leave the queue's front now, not
        // when a thread comes to them.
        const std::lock_guard<std::mutex> lock(m_mutex);
        while (!m_queue.empty() && m_queue.front()->begun()) m_queue.pop_front();
    }
    return expected.result.get();
}

std::optional<Identification> WorkAhead::takeIdentification(const QString& path)
{
    const auto found = m_identifications.find(path);
    if (found == m_identifications.end())
        return std::nullopt;
    const Expected<std::optional<Identification>> expected = std::move(found->second);
    m_identifications.erase(found);
    return take(expected);
}

std::optional<WorkAhead::ToolRun> WorkAhead::takeToolRun(const std::string& name)
{
    const auto found = m_toolRuns.find(name);
    if (found == m_toolRuns.end())
        return std::nullopt;
    const Expected<ToolRun> expected = std::move(found->second);
    m_toolRuns.erase(found);
    return take(expected);
}

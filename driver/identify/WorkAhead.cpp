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

void WorkAhead::post(std::function<void()> task)
{
    if (m_threads.empty()) {
        task();
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back(std::move(task));
    }
    m_wake.notify_one();
}

void WorkAhead::serve()
{
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_stopping)
                return;
            task = std::move(m_queue.front());
            m_queue.pop_front();
        }
        // A task hands its failures to whoever takes its result.
        task();
    }
}

void WorkAhead::expectIdentification(const QString& path, std::shared_future<std::optional<Identification>> result)
{
    m_identifications[path] = std::move(result);
}

void WorkAhead::expectToolRun(const std::string& name, std::shared_future<ToolRun> result)
{
    m_toolRuns[name] = std::move(result);
}

std::optional<Identification> WorkAhead::takeIdentification(const QString& path)
{
    const auto found = m_identifications.find(path);
    if (found == m_identifications.end())
        return std::nullopt;
    const std::shared_future<std::optional<Identification>> result = std::move(found->second);
    m_identifications.erase(found);
    return result.get();
}

std::optional<WorkAhead::ToolRun> WorkAhead::takeToolRun(const std::string& name)
{
    const auto found = m_toolRuns.find(name);
    if (found == m_toolRuns.end())
        return std::nullopt;
    const std::shared_future<ToolRun> result = std::move(found->second);
    m_toolRuns.erase(found);
    return result.get();
}

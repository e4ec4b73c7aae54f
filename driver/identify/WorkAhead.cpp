#include "driver/identify/WorkAhead.h"

#include "platform/MemoryLimit.h"
#include "platform/ProcessLimits.h"
#include "driver/identify/DigestBuffer.h"

#include <algorithm>
#include <system_error>

WorkAhead::WorkAhead(unsigned threads, ProcessShare& share) : m_share(share), m_wanted(threads)
{
    startThreads();
}

WorkAhead::~WorkAhead()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.clear();
    }
    stopThreads();
}

void WorkAhead::startThreads()
{
    {
        // Made under the lock, so that a thread that queues a job meanwhile
        // reads the vector whole; none serves before all are made.
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_threads.reserve(m_wanted);
        for (unsigned i = 0; i < m_wanted; ++i) {
            // Counted before it starts: a tool started meanwhile has it beside.
            m_share.noteThreadStarted();
            try {
                m_threads.emplace_back([this] { serve(); });
            } catch (const std::system_error&) {
                // No thread more (a limit on processes, say): the work ahead
                // is done by those that started, and with none the run does
                // its own.
                m_share.noteThreadLeft();
                break;
            }
        }
        m_alive = static_cast<unsigned>(m_threads.size());
        m_leave = 0;
    }
    if (!m_threads.empty())
        m_share.setShedding([this] { return shed(); });
}

void WorkAhead::stopThreads()
{
    if (m_threads.empty())
        return;
    m_share.setShedding(nullptr);
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    // Each ends the job in its hands; the jobs queued stay for the run's
    // own thread, or for threads started again.
    for (std::thread& thread : m_threads) thread.join();
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_threads.clear();
    m_stopping = false;
}

bool WorkAhead::runAlone(const std::function<bool()>& again)
{
    if (m_threads.empty())
        return again();
    stopThreads();
    if (again()) {
        // Alone it did what it could not beside the others: the rest of the
        // run starts one tool at a time.
        return true;
    }
    // It fails alone too: the others were not the cause.
    startThreads();
    return false;
}

unsigned WorkAhead::threadsForCores()
{
    // A thread holds up to 8 descriptors while it starts a child; 32 stay
    // for the run's own files (the database, its journal, a diagnostics
    // file).
    const std::size_t free = freeDescriptorCount();
    const std::size_t byDescriptors = free > 32 ? (free - 32) / 8 : 0;
    // A thread's stack (8 MiB) counts against the process's limit on its
    // data: under a small limit (the debug limit of 96 MiB) the stacks
    // would take what the run needs.
    const std::uint64_t byMemory = processMemoryLimit() / (std::uint64_t(64) << 20);
    const std::size_t cores = std::clamp(std::thread::hardware_concurrency(), 1u, 16u);
    return static_cast<unsigned>(
        std::min<std::uint64_t>({byDescriptors, byMemory, static_cast<std::uint64_t>(cores)}));
}

namespace {

// Pieces per batch: a digest is a few tens of microseconds, about what
// waking a thread costs.
constexpr std::size_t kBatch = 16;

} // namespace

std::shared_ptr<WorkAhead::Job> WorkAhead::add(std::function<void()> piece, bool tool)
{
    if (tool) {
        auto job = std::make_shared<Job>();
        job->m_pieces.push_back(std::move(piece));
        queue(job, false);
        return job;
    }
    if (!m_gathering)
        m_gathering = std::make_shared<Job>();
    std::shared_ptr<Job> job = m_gathering;
    job->m_pieces.push_back(std::move(piece));
    if (job->m_pieces.size() >= kBatch)
        flush();
    return job;
}

void WorkAhead::flush()
{
    if (m_gathering)
        queue(std::move(m_gathering), false);
    m_gathering.reset();
}

void WorkAhead::postFirst(std::function<void()> piece, Later& later)
{
    auto job = std::make_shared<Job>();
    job->m_pieces.push_back(std::move(piece));
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        later.job = job;
    }
    queue(std::move(job), true);
}

void WorkAhead::queue(std::shared_ptr<Job> job, bool first)
{
    {
        // Threads may be started or stopped by the run's own thread while
        // one of them queues a job: the vector is read under the lock.
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_threads.empty()) {
            if (first)
                m_queue.push_front(std::move(job));
            else
                m_queue.push_back(std::move(job));
        }
    }
    if (job) {
        job->begin();
        return;
    }
    m_wake.notify_one();
}

void WorkAhead::beginHere(const std::shared_ptr<Job>& job)
{
    // On a busy machine the threads may not have come to it yet: the run
    // does it rather than wait (a job already begun is waited for).
    if (job == m_gathering)
        m_gathering.reset();
    job->begin();
    // The jobs the run began itself leave the queue's front now, not when a
    // thread comes to them.
    const std::lock_guard<std::mutex> lock(m_mutex);
    while (!m_queue.empty() && m_queue.front()->begun()) m_queue.pop_front();
}

void WorkAhead::serve()
{
    ProcessShare::markWorkerThread();
    // The buffer the thread's digests used goes with the thread.
    struct Release {
        ~Release() { releaseDigestBuffer(); }
    } release;
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || m_leave > 0 || !m_queue.empty(); });
            if (m_stopping)
                break;
            if (m_leave > 0) {
                --m_leave;
                break;
            }
            job = std::move(m_queue.front());
            m_queue.pop_front();
        }
        // A job keeps its failures for whoever takes its result.
        job->begin();
        // This thread found no process for a tool, and nothing of the run's
        // own to wait for: it leaves, so that the process it is counts for
        // a tool.
        if (ProcessShare::takeLeave())
            break;
    }
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        --m_alive;
    }
    m_share.noteThreadLeft();
}

bool WorkAhead::shed()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_alive <= m_leave)
            return false;
        ++m_leave;
    }
    m_wake.notify_all();
    return true;
}

template <class Result>
Result WorkAhead::resultOf(const std::shared_future<Result>& result, const Job& job, const Job* run)
{
    try {
        return result.get();
    } catch (...) {
        // A piece that raised dropped the results after it: what it raised
        // is what the run meets.
        job.raiseFailure();
        if (run)
            run->raiseFailure();
        throw;
    }
}

void WorkAhead::expectIdentification(const QString& path, std::shared_future<std::optional<Identification>> result,
                                     std::shared_ptr<Job> job, std::optional<std::string> toolRun)
{
    m_identifications[path] = {std::move(result), std::move(job), {}, {}, std::move(toolRun)};
}

void WorkAhead::expectToolRun(const std::string& name, std::shared_future<ToolRun> result,
                              std::shared_future<void> decided, std::shared_ptr<Later> later, std::shared_ptr<Job> job)
{
    m_toolRuns[name] = {std::move(result), std::move(job), std::move(decided), std::move(later), {}};
}

void WorkAhead::forgetRunNotMade(const std::string& name)
{
    const auto found = m_toolRuns.find(name);
    if (found == m_toolRuns.end())
        return;
    found->second.decided.wait();
    bool made = false;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        made = found->second.later->job != nullptr;
    }
    if (!made)
        m_toolRuns.erase(found);
}

std::optional<Identification> WorkAhead::takeIdentification(const QString& path)
{
    const auto found = m_identifications.find(path);
    if (found == m_identifications.end())
        return std::nullopt;
    const Expected<std::optional<Identification>> expected = std::move(found->second);
    m_identifications.erase(found);
    beginHere(expected.job);
    std::optional<Identification> result = resultOf(expected.result, *expected.job);
    // Its job decided on the file's diff tool run before it gave this.
    if (expected.toolRun)
        forgetRunNotMade(*expected.toolRun);
    return result;
}

std::optional<WorkAhead::ToolRun> WorkAhead::takeToolRun(const std::string& name)
{
    const auto found = m_toolRuns.find(name);
    if (found == m_toolRuns.end())
        return std::nullopt;
    const Expected<ToolRun> expected = std::move(found->second);
    m_toolRuns.erase(found);
    beginHere(expected.job);
    expected.decided.wait();
    std::shared_ptr<Job> run;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        run = expected.later->job;
    }
    if (run)
        beginHere(run);
    return resultOf(expected.result, *expected.job, run.get());
}

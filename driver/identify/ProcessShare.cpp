#include "driver/identify/ProcessShare.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

namespace {

thread_local bool t_worker = false;
thread_local bool t_leaving = false;

// After a wait, how often (and how far apart) a start that still finds no
// process is tried again before it fails: a thread that has just left, or a
// tool just reaped, may still count for a moment.
constexpr int kLateTries = 50;
constexpr int kLateMilliseconds = 10;

} // namespace

ProcessShare& ProcessShare::instance()
{
    static ProcessShare share(std::clamp(std::thread::hardware_concurrency(), 1u, 16u));
    return share;
}

ProcessShare::ProcessShare(unsigned places) : m_maxPlaces(std::max(places, 1u)) {}

bool ProcessShare::startTool(const std::function<bool(int&)>& tryStart, Tool& tool, int& error)
{
    bool waited = false;
    for (int late = 0;;) {
        std::uint64_t seen = 0;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait(lock, [this] { return m_places < m_maxPlaces; });
            ++m_places;
            seen = m_moment;
        }
        error = 0;
        if (tryStart(error)) {
            const std::lock_guard<std::mutex> lock(m_mutex);
            tool.placed = true;
            tool.besideAtStart = m_running > 0 || m_threads > 0;
            ++m_running;
            tool.starts = ++m_starts;
            return true;
        }
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            --m_places;
        }
        m_changed.notify_all();
        if (error != EAGAIN)
            return false;
        // No process to be had: while tools or threads of the run itself
        // hold them, one of them is waited for, holding no place.
        if (waitForProcess(seen)) {
            waited = true;
            continue;
        }
        if (!waited || t_leaving || ++late > kLateTries)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(kLateMilliseconds));
    }
}

bool ProcessShare::beside(const Tool& tool)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return tool.besideAtStart || m_starts != tool.starts;
}

void ProcessShare::endTool(Tool& tool)
{
    if (!tool.placed)
        return;
    tool.placed = false;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        --m_running;
        --m_places;
        ++m_moment;
    }
    m_changed.notify_all();
}

void ProcessShare::noteThreadStarted()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    ++m_threads;
    ++m_starts;
}

void ProcessShare::noteThreadLeft()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        --m_threads;
        ++m_moment;
    }
    m_changed.notify_all();
}

bool ProcessShare::waitForProcess(std::uint64_t seen)
{
    bool asked = false;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        if (m_moment != seen)
            return true;
        if (m_running > 0) {
            // A tool of the run's own ends within its waits.
            m_changed.wait(lock);
            continue;
        }
        if (t_worker) {
            // Nothing runs that would give a process back: this thread
            // leaves, and the run's own thread does its work.
            t_leaving = true;
            return false;
        }
        if (asked) {
            // The thread asked leaves after the work in its hands.
            m_changed.wait(lock);
            continue;
        }
        if (!m_shed)
            return false;
        const std::function<bool()> shed = m_shed;
        lock.unlock();
        asked = shed();
        lock.lock();
        if (!asked && m_moment == seen && m_running == 0)
            return false;
    }
}

void ProcessShare::setShedding(std::function<bool()> shed)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_shed = std::move(shed);
    }
    m_changed.notify_all();
}

void ProcessShare::markWorkerThread()
{
    t_worker = true;
}

bool ProcessShare::takeLeave()
{
    const bool leave = t_leaving;
    t_leaving = false;
    return leave;
}

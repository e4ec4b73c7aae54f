#include "driver/identify/ProcessShare.h"

#include <algorithm>
#include <thread>

namespace {

thread_local bool t_worker = false;
thread_local bool t_leaving = false;

} // namespace

ProcessShare& ProcessShare::instance()
{
    static ProcessShare share;
    return share;
}

ProcessShare::ProcessShare() : m_maxPlaces(std::clamp(std::thread::hardware_concurrency(), 1u, 16u)) {}

void ProcessShare::takePlace()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_places < m_maxPlaces; });
    ++m_places;
}

void ProcessShare::givePlace()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        --m_places;
    }
    m_changed.notify_all();
}

void ProcessShare::noteToolStarted()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    ++m_running;
}

void ProcessShare::noteToolEnded()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        --m_running;
        ++m_moment;
    }
    m_changed.notify_all();
}

void ProcessShare::noteThreadLeft()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        ++m_moment;
    }
    m_changed.notify_all();
}

std::uint64_t ProcessShare::moment()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_moment;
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

bool ProcessShare::leaving()
{
    return t_leaving;
}

bool ProcessShare::takeLeave()
{
    const bool leave = t_leaving;
    t_leaving = false;
    return leave;
}

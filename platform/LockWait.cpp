/*
 * Holds a full and a brief bound and one flag shared by threads; once any thread calls gaveUp,
 * every over check, including those of waits already under way, uses the brief bound.
 */
#include "platform/LockWait.h"

#include <algorithm>

// The brief bound is clamped to at most the full one and at least 0: (500, 2000) gives 500 and
// (500, -1) gives 0.
LockWait::LockWait(int fullMilliseconds, int briefMilliseconds)
    : m_full(fullMilliseconds), m_brief(std::min(fullMilliseconds, std::max(0, briefMilliseconds)))
{
}

bool LockWait::over(std::chrono::steady_clock::time_point start) const
{
    const int bound = m_gaveUp.load(std::memory_order_relaxed) ? m_brief : m_full;
    return std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(bound);
}

void LockWait::gaveUp()
{
    m_gaveUp.store(true, std::memory_order_relaxed);
}

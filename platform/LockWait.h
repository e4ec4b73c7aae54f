#pragma once
// The waits of one run for the locks of its files. A lock another writer
// takes for a moment (another run writing back the same files) is waited
// for, up to the full bound; but once one file has waited that long in
// vain (its lock is held for good), every other wait is cut short, so that
// locks held for good cost the run about one full wait in total, however
// many files they hold. Shared by the threads of a run.

#include <atomic>
#include <chrono>

class LockWait {
public:
    // `fullMilliseconds` bounds each wait until one has lasted that long in
    // vain; `briefMilliseconds` bounds each wait from then on (and any wait
    // already under way). A full bound of 0 or less: no wait at all.
    LockWait(int fullMilliseconds, int briefMilliseconds);

    // Whether a lock found busy is to be waited for at all.
    bool waits() const { return m_full > 0; }
    // Whether a wait begun at `start` has lasted long enough: the full
    // bound, or the brief one once a wait was given up.
    bool over(std::chrono::steady_clock::time_point start) const;
    // Records that a wait lasted the full bound in vain.
    void gaveUp();

private:
    int m_full;
    int m_brief;
    std::atomic<bool> m_gaveUp{false};
};

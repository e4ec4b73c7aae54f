#pragma once
// A test's own process made short of file descriptors: the limit of open
// files is lowered so that exactly `spare` more descriptors can be opened,
// and put back when the object goes. Tied to the descriptors open now, not
// to a number: whatever the test framework holds open stays usable.

#include <gtest/gtest.h>

#include <QDir>

#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>

namespace testsupport {

class DescriptorLimit {
public:
    explicit DescriptorLimit(int spare)
    {
        EXPECT_EQ(::getrlimit(RLIMIT_NOFILE, &m_saved), 0);
        // The descriptor numbers below `limit` hold exactly `spare` free ones.
        int limit = 0;
        for (int free = 0;; ++limit) {
            const bool unused = ::fcntl(limit, F_GETFD) == -1 && errno == EBADF;
            if (unused && free++ == spare)
                break;
        }
        struct rlimit lowered = m_saved;
        lowered.rlim_cur = static_cast<rlim_t>(limit);
        EXPECT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    }
    ~DescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &m_saved); }
    DescriptorLimit(const DescriptorLimit&) = delete;
    DescriptorLimit& operator=(const DescriptorLimit&) = delete;

    // The descriptors this process has open (a failed operation leaves none
    // of its own behind).
    static int openDescriptors()
    {
        return QDir("/proc/self/fd").entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size();
    }

private:
    struct rlimit m_saved {};
};

}  // namespace testsupport

#pragma once
// A test's own process made short of file descriptors: the limit of open
// files is lowered so that exactly `spare` more descriptors can be opened,
// and put back when the object goes. Tied to the descriptors open now, not
// to a number: whatever the test framework holds open stays usable.

#include <gtest/gtest.h>

#include <QDir>

#include <cerrno>
#include <exception>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>

namespace testsupport {

// Built with the sanitizers, a process short of descriptors cannot be run:
// UndefinedBehaviorSanitizer opens a pipe of its own to check each object a
// virtual call reaches, and ends the process when it cannot.
constexpr bool sanitizersNeedDescriptors =
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_UNDEFINED__)
    true;
#else
    false;
#endif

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

// Runs `operation` with `spare` descriptors to spare. The text of the
// `Shortage` it raised; "" when it raised none (anything else it raises
// goes on). The error is looked at only once the limit is lifted: a
// sanitizer needs descriptors of its own to check an object.
template <typename Shortage, typename Operation>
std::string shortageText(int spare, Operation operation)
{
    std::exception_ptr raised;
    {
        DescriptorLimit limit(spare);
        try {
            operation();
        } catch (...) {
            raised = std::current_exception();
        }
    }
    if (!raised)
        return std::string();
    try {
        std::rethrow_exception(raised);
    } catch (const Shortage& shortage) {
        return shortage.what();
    }
}

}  // namespace testsupport

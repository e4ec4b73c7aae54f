#include "platform/SyncGroup.h"

#include "platform/RewriteObserver.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace {

// Whether syncfs reports the write errors of the file system it syncs:
// Linux 5.8 and later. Before, it reported nothing, and a failed write
// would pass for a file on the disk.
bool syncfsReportsErrors()
{
    static const bool reports = [] {
        struct utsname name;
        int major = 0, minor = 0;
        if (::uname(&name) != 0 || std::sscanf(name.release, "%d.%d", &major, &minor) != 2)
            return false;
        return major > 5 || (major == 5 && minor >= 8);
    }();
    return reports;
}

int syncAlone(int descriptor)
{
    return ::fdatasync(descriptor) == 0 ? 0 : errno;
}

// Whether a failed sync call reports data that did not reach the disk;
// anything else (ENOSYS, EPERM from a seccomp filter...) is the system
// refusing the call.
bool isWriteError(int error)
{
    return error == EIO || error == ENOSPC || error == EDQUOT;
}

}  // namespace

void SyncGroup::add(int descriptor, const std::string& name)
{
    m_files.push_back({descriptor, name});
}

std::vector<int> SyncGroup::writeOut()
{
    std::vector<int> errors(m_files.size(), 0);
    const bool together = syncfsReportsErrors();
    // Each file's data written and waited for, each file's own errors;
    // the file systems still to sync, each by the first of its files.
    std::map<dev_t, std::vector<std::size_t>> onDevice;
    for (std::size_t i = 0; i < m_files.size(); ++i) {
        const int descriptor = m_files[i].descriptor;
        struct stat info;
        if (!together || ::fstat(descriptor, &info) != 0) {
            errors[i] = syncAlone(descriptor);
            continue;
        }
        if (::sync_file_range(descriptor, 0, 0,
                              SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER) != 0) {
            // A write error is the file's; a system or file system without
            // the call syncs the file alone.
            errors[i] = isWriteError(errno) ? errno : syncAlone(descriptor);
            continue;
        }
        onDevice[info.st_dev].push_back(i);
    }
    // The journal and the disk's cache, once per file system. Its errors
    // since the first file was opened fail every file it was to cover; a
    // system that refuses the call syncs each file alone.
    for (const auto& [device, files] : onDevice) {
        const int error = ::syncfs(m_files[files.front()].descriptor) == 0 ? 0 : errno;
        for (const std::size_t i : files)
            errors[i] = error == 0 || isWriteError(error) ? error : syncAlone(m_files[i].descriptor);
    }
    for (std::size_t i = 0; i < m_files.size(); ++i)
        if (errors[i] == 0)
            observeRewrite("data", m_files[i].name);
    m_files.clear();
    return errors;
}

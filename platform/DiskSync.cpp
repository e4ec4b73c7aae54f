#include "platform/DiskSync.h"

#include "platform/EntryName.h"
#include "platform/RewriteObserver.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

void startWritingOut(int descriptor)
{
    ::sync_file_range(descriptor, 0, 0, SYNC_FILE_RANGE_WRITE);
}

bool syncDirectoryOf(const std::string& path, int& error)
{
    EntryName entry;
    if (!entry.assign(path, error))
        return false;
    const int fd = ::openat(entry.directory(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return false;
    }
    const bool synced = ::fsync(fd) == 0;
    if (!synced)
        error = errno;
    ::close(fd);
    if (synced)
        observeRewrite("directory", entry.directoryPath());
    return synced;
}

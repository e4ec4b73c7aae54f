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
    const Descriptor directory(::openat(entry.directory(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!directory.valid() || ::fsync(directory.get()) != 0) {
        error = errno;
        return false;
    }
    observeRewrite("directory", entry.directoryPath());
    return true;
}

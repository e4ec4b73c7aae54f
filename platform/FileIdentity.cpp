/*
 * Reads path's device and inode with stat, following links; id stays untouched when stat fails.
 */
#include "platform/FileIdentity.h"

#include <sys/stat.h>

bool fileIdOf(const std::string& path, FileId& id)
{
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) return false;
    id.device = static_cast<std::uint64_t>(info.st_dev);
    id.inode = static_cast<std::uint64_t>(info.st_ino);
    return true;
}

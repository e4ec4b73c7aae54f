#include "platform/TempFile.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {
// mkstemp in the directory; the open descriptor, or -1.
int createExclusive(const std::string& directory, const std::string& prefix, std::string& path)
{
    std::string pattern;
    if (!directory.empty() && directory != ".") {
        pattern = directory;
        if (pattern.back() != '/') pattern += '/';
    }
    pattern += prefix;
    pattern += "XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const int fd = ::mkstemp(buffer.data());
    if (fd < 0) {
        path.clear();
        return -1;
    }
    path.assign(buffer.data());
    return fd;
}
} // namespace

bool createTempFile(const std::string& directory, const std::string& prefix, std::string& path)
{
    const int fd = createExclusive(directory, prefix, path);
    if (fd < 0) {
        path.clear();
        return false;
    }
    ::close(fd);
    return true;
}

bool openNewTempFile(const std::string& directory, const std::string& prefix, std::FILE*& stream, std::string& path)
{
    stream = nullptr;
    const int fd = createExclusive(directory, prefix, path);
    if (fd < 0) {
        path.clear();
        return false;
    }
    stream = ::fdopen(fd, "w+b");
    if (stream == nullptr) {
        ::close(fd);
        ::unlink(path.c_str());
        path.clear();
        return false;
    }
    return true;
}

bool deleteFile(const std::string& path)
{
    return ::unlink(path.c_str()) == 0;
}

bool openAnonymousTempFile(const std::string& directory, const std::string& prefix, int& descriptor)
{
    std::string path;
    descriptor = createExclusive(directory, prefix, path);
    if (descriptor < 0)
        return false;
    ::unlink(path.c_str());
    ::fcntl(descriptor, F_SETFD, FD_CLOEXEC);
    return true;
}

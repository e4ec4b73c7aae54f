#include "platform/TempFile.h"

#include "platform/Descriptor.h"
#include "platform/FileTruncate.h"
#include "platform/ResourceShortage.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {
// The mkstemp pattern of `prefix` in `directory`.
std::vector<char> namePattern(const std::string& directory, const std::string& prefix)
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
    return buffer;
}
} // namespace

bool createTempFile(const std::string& directory, const std::string& prefix, std::string& path)
{
    std::vector<char> buffer = namePattern(directory, prefix);
    const Descriptor fd(::mkostemp(buffer.data(), O_CLOEXEC));
    if (!fd.valid()) {
        path.clear();
        return false;
    }
    path.assign(buffer.data());
    return true;
}

bool openAnonymousTempFile(const std::string& directory, const std::string& prefix, int& descriptor, int& error)
{
    error = 0;
    const std::string where = directory.empty() ? std::string(".") : directory;
    // O_EXCL: the file can never be given a name afterwards either.
    do {
        descriptor = ::open(where.c_str(), O_TMPFILE | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor >= 0)
        return true;
    error = errno;
    // No other way of creating the file overcomes a shortage.
    if (isResourceShortage(error))
        return false;
    // A file system without O_TMPFILE (EOPNOTSUPP, or EISDIR from a kernel
    // that takes it for O_DIRECTORY): a named file, unnamed at once.
    std::vector<char> buffer = namePattern(directory, prefix);
    descriptor = ::mkostemp(buffer.data(), O_CLOEXEC);
    if (descriptor < 0) {
        error = errno;
        return false;
    }
    ::unlink(buffer.data());
    error = 0;
    return true;
}

bool openAnonymousTempCopy(const std::string& directory, const std::string& prefix, std::FILE*& writer,
                           int& descriptor, int& error)
{
    writer = nullptr;
    int opened = -1;
    if (!openAnonymousTempFile(directory, prefix, opened, error))
        return false;
    Descriptor reader(opened);
    if (!duplicateStream(reader.get(), "wb", writer, error)) {
        descriptor = -1;
        return false;
    }
    descriptor = reader.release();
    return true;
}

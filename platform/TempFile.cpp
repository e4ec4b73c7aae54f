#include "platform/TempFile.h"

#include "platform/Descriptor.h"
#include "platform/FileTruncate.h"
#include "platform/ResourceShortage.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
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

// The letters mkstemp puts in place of its six Xs.
bool isNameLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The process id in a name this layer gave a temporary file for an instant:
// `stem`, a process id, six letters of mkstemp. 0 when it is not such a name.
pid_t processOfName(const std::string& name, const std::string& stem)
{
    constexpr std::size_t letters = 6;
    if (name.size() <= stem.size() + letters || name.compare(0, stem.size(), stem) != 0 ||
        name[stem.size()] == '0')
        return 0;
    const std::size_t end = name.size() - letters;
    long long pid = 0;
    for (std::size_t i = stem.size(); i < end; ++i) {
        if (name[i] < '0' || name[i] > '9' || (pid = pid * 10 + (name[i] - '0')) > 0x7fffffff)
            return 0;
    }
    for (std::size_t i = end; i < name.size(); ++i)
        if (!isNameLetter(name[i]))
            return 0;
    return static_cast<pid_t>(pid);
}

// Removes, once per process and directory, the empty files of this user
// that a run of the same stem left in `directory` when it was killed in the
// instant its temporary file had a name (without O_TMPFILE), found by the
// process id in their names: only of a process that no longer exists (one
// that does, a process id used again included, keeps its file).
void removeLeftoversOfEndedRuns(const std::string& directory, const std::string& prefix)
{
    // The stem: the prefix without this process's id at its end.
    const std::string own = std::to_string(::getpid());
    if (prefix.size() <= own.size() || prefix.compare(prefix.size() - own.size(), own.size(), own) != 0)
        return;
    const std::string stem = prefix.substr(0, prefix.size() - own.size());
    static std::mutex mutex;
    static std::set<std::string> done;
    {
        const std::lock_guard<std::mutex> hold(mutex);
        if (!done.insert(directory + '\0' + stem).second)
            return;
    }
    const int fd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* listing = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!listing) {
        closeDescriptor(fd);
        return;
    }
    while (const dirent* entry = ::readdir(listing)) {
        const pid_t pid = processOfName(entry->d_name, stem);
        struct stat info;
        if (pid <= 0 || pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH ||
            ::fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode) ||
            info.st_size != 0 || info.st_uid != ::geteuid() || info.st_nlink != 1)
            continue;
        ::unlinkat(fd, entry->d_name, 0);
    }
    ::closedir(listing);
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
    // A run killed in that instant left its file: the first such file of
    // a process also clears what ended runs left.
    removeLeftoversOfEndedRuns(directory, prefix);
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

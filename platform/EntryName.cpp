#include "platform/EntryName.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace {

std::string directoryOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string baseOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Opens the directory `path` of any length, relative to `from` (a
// directory or AT_FDCWD): pieces shorter than PATH_MAX, each ending at a
// '/', opened one from the other with O_PATH (the slashes between two
// pieces are left out: a piece that began with one would start from the
// root). -1 with `error` on failure.
int openLongDirectory(int from, const std::string& path, int& error)
{
    int base = from;
    std::size_t at = 0;
    while (at < path.size()) {
        std::size_t end = path.size();
        if (end - at >= PATH_MAX - 1) {
            end = path.rfind('/', at + PATH_MAX - 2);
            if (end == std::string::npos || end <= at) {
                error = ENAMETOOLONG;
                if (base >= 0)
                    ::close(base);
                return -1;
            }
        }
        const std::string piece = end == at ? std::string("/") : path.substr(at, end - at);
        const int fd = ::openat(base, piece.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            error = errno;
        if (base >= 0 && base != from)
            ::close(base);
        if (fd < 0)
            return -1;
        base = fd;
        at = end + 1;
        while (at < path.size() && path[at] == '/') ++at;
    }
    // The empty path: the directory itself, as a descriptor of its own.
    if (base == from) {
        base = ::openat(from, ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (base < 0)
            error = errno;
    }
    return base;
}

}  // namespace

EntryName::EntryName(EntryName&& other) noexcept
    : m_directory(std::exchange(other.m_directory, -1)), m_path(std::move(other.m_path)),
      m_name(std::move(other.m_name))
{
}

EntryName& EntryName::operator=(EntryName&& other) noexcept
{
    if (this != &other) {
        close();
        m_directory = std::exchange(other.m_directory, -1);
        m_path = std::move(other.m_path);
        m_name = std::move(other.m_name);
    }
    return *this;
}

bool EntryName::assign(const std::string& path, int& error)
{
    m_path = path;
    return open(AT_FDCWD, path, error);
}

bool EntryName::assignLinkTarget(const EntryName& from, const std::string& target, int& error)
{
    const bool absolute = !target.empty() && target.front() == '/';
    m_path = absolute ? target : from.directoryPath() + "/" + target;
    return open(absolute ? AT_FDCWD : from.directory(), target, error);
}

bool EntryName::open(int base, const std::string& path, int& error)
{
    close();
    m_name = baseOf(path);
    m_directory = openLongDirectory(base, directoryOf(path), error);
    return m_directory >= 0;
}

void EntryName::close()
{
    if (m_directory >= 0)
        ::close(m_directory);
    m_directory = -1;
}

std::string EntryName::directoryPath() const
{
    return directoryOf(m_path);
}

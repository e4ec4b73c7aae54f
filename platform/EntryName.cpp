#include "platform/EntryName.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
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
// root). None with `error` on failure.
Descriptor openLongDirectory(int from, const std::string& path, int& error)
{
    Descriptor opened;  // the last piece; `from` until the first is open
    std::size_t at = 0;
    while (at < path.size()) {
        std::size_t end = path.size();
        if (end - at >= PATH_MAX - 1) {
            end = path.rfind('/', at + PATH_MAX - 2);
            if (end == std::string::npos || end <= at) {
                error = ENAMETOOLONG;
                return Descriptor();
            }
        }
        const std::string piece = end == at ? std::string("/") : path.substr(at, end - at);
        Descriptor next(::openat(opened.valid() ? opened.get() : from, piece.c_str(),
                                 O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!next.valid()) {
            error = errno;
            return Descriptor();
        }
        opened = std::move(next);
        at = end + 1;
        while (at < path.size() && path[at] == '/') ++at;
    }
    // The empty path: the directory itself, as a descriptor of its own.
    if (!opened.valid()) {
        opened.reset(::openat(from, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!opened.valid())
            error = errno;
    }
    return opened;
}

}  // namespace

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
    Descriptor directory = openLongDirectory(base, directoryOf(path), error);
    if (!directory.valid())
        return false;
    m_directory = std::make_shared<const Descriptor>(std::move(directory));
    return true;
}

void EntryName::close()
{
    m_directory.reset();
}

std::string EntryName::directoryPath() const
{
    return directoryOf(m_path);
}

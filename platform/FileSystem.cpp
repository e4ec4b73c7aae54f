/*
 * Answers file-system and process questions through direct POSIX calls: existence and access
 * checks, stat-based type tests, the working directory, absolute paths built without touching the
 * disk, the running executable's location, environment variables and the process id. The
 * working-directory helper is shared by pathCurrentDirectory and lexicalFullPath. canonicalPath
 * chains the type and existence checks, lexicalFullPath and the PathUtils helpers. No state is
 * kept between calls beyond errno.
 */
#include "platform/FileSystem.h"

#include "platform/Descriptor.h"

#include "core/PathUtils.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

bool pathExists(const std::string& path)
{
    return ::access(path.c_str(), F_OK) == 0;
}

bool directoryOpens(const std::string& path, int& error)
{
    error = 0;
    Descriptor fd;
    // Only an interruption by a signal repeats the open; any other failure leaves errno for the
    // caller's error.
    do {
        fd.reset(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    } while (!fd.valid() && errno == EINTR);
    if (!fd.valid()) {
        error = errno;
        return false;
    }
    return true;
}

bool pathIsReadable(const std::string& path)
{
    return ::access(path.c_str(), R_OK) == 0;
}

bool pathIsRegularFile(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool pathIsDirectory(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

namespace {
bool workingDirectory(std::string& result)
{
    // Starts at 256 bytes and doubles while getcwd reports ERANGE (256, 512, 1024, ...); any other
    // errno, such as that of a removed directory, ends with false.
    std::vector<char> buffer(256);
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size()) != nullptr) {
            result.assign(buffer.data());
            return true;
        }
        if (errno != ERANGE) return false;
        buffer.resize(buffer.size() * 2);
    }
}
} // namespace

std::string pathCurrentDirectory()
{
    std::string result;
    return workingDirectory(result) ? result : std::string(".");
}

bool lexicalFullPath(const std::string& path, std::string& result)
{
    std::string absolute;
    // Worked case: "a/../b/./c" in working directory "/home/x" becomes "/home/x/a/../b/./c", whose
    // parts reduce to home, x, b, c and give "/home/x/b/c".
    if (!path.empty() && path[0] == '/') {
        absolute = path;
    } else {
        if (!workingDirectory(absolute)) return false;
        absolute += '/';
        absolute += path;
    }

    std::vector<std::string> parts;
    std::string::size_type start = 0;
    // The bound includes the size so the text after the last '/' is taken as a part; empty parts
    // from "//" or a trailing '/' are skipped.
    while (start <= absolute.size()) {
        std::string::size_type end = absolute.find('/', start);
        if (end == std::string::npos) end = absolute.size();
        const std::string part = absolute.substr(start, end - start);
        if (part == "..") {
            // A ".." with nothing left to remove is dropped, so "/.." and "/../a" give "/" and
            // "/a".
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }

    result.clear();
    for (const std::string& part : parts) {
        result += '/';
        result += part;
    }
    // No parts left means the root itself.
    if (result.empty()) result = "/";
    return true;
}

std::string longPathName(const std::string& path)
{
    return path;
}

std::string canonicalPath(const std::string& path)
{
    std::string full;
    // A directory is made absolute as a whole; anything else has only its directory part resolved
    // and its base rejoined, so the file itself need not exist.
    if (pathIsDirectory(path)) {
        if (pathExists(path) && lexicalFullPath(path, full)) return longPathName(full);
        return path;
    }
    const std::string directory = pathDirName(path);
    const std::string base = pathBaseName(path);
    if (pathExists(directory) && lexicalFullPath(directory, full))
        return longPathName(pathJoin(full, base));
    return path;
}

std::string findInPathList(const char* list, const std::string& name)
{
    if (list == nullptr || *list == '\0') return std::string();
    const std::string text(list);
    std::string::size_type start = 0;
    // Each ';'-separated segment is tried in order; a trailing ';' adds no further candidate
    // because start then equals the size.
    while (start < text.size()) {
        std::string::size_type end = text.find(';', start);
        if (end == std::string::npos) end = text.size();
        const std::string candidate = pathJoin(text.substr(start, end - start), name);
        if (pathIsReadable(candidate) && pathIsRegularFile(candidate)) return candidate;
        start = end + 1;
    }
    return std::string();
}

bool executablePath(std::string& path)
{
    std::vector<char> buffer(256);
    for (;;) {
        // readlink neither terminates the text nor reports truncation, so a result that fills the
        // whole buffer may be cut short; the buffer doubles and the call is repeated.
        const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) {
            path.clear();
            return false;
        }
        if (static_cast<std::size_t>(length) < buffer.size()) {
            path.assign(buffer.data(), length);
            return true;
        }
        buffer.resize(buffer.size() * 2);
    }
}

bool executableDir(std::string& directory)
{
    if (!executablePath(directory)) return false;
    directory = pathDirName(directory);
    return true;
}

const char* getEnv(const std::string& name)
{
    return std::getenv(name.c_str());
}

bool setEnv(const std::string& name, const char* value)
{
    // A null value removes the variable rather than setting it to an empty one.
    if (value == nullptr) return ::unsetenv(name.c_str()) == 0;
    return ::setenv(name.c_str(), value, 1) == 0;
}

int processId()
{
    return static_cast<int>(::getpid());
}

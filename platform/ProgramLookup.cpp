/*
 * Resolves a bare program name by walking the PATH entries in order and returning the first
 * candidate that stat reports as a regular file and access reports as executable.
 */
#include "platform/ProgramLookup.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool executableFile(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

} // namespace

std::string programToRun(const std::string& program)
{
    if (program.empty() || program.find('/') != std::string::npos)
        return program;
    const char* path = std::getenv("PATH");
    if (!path)
        return std::string();
    const std::string directories(path);
    std::size_t begin = 0;
    // With PATH "/bin:/usr/bin" (size 13), begin goes 0, then 5, then 14, which ends the loop.
    while (begin <= directories.size()) {
        std::size_t end = directories.find(':', begin);
        if (end == std::string::npos)
            end = directories.size();
        // An empty entry names no directory here (the shells' reading of
        // it as the working directory would run whatever lies there).
        if (end > begin) {
            std::string candidate = directories.substr(begin, end - begin);
            // A separator is added only when the entry does not already end in one.
            if (candidate.back() != '/')
                candidate += '/';
            candidate += program;
            if (executableFile(candidate))
                return candidate;
        }
        begin = end + 1;
    }
    return std::string();
}

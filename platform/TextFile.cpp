#include "platform/TextFile.h"

#include "platform/RegularFile.h"

#include <cstdio>
#include <new>
#include <stdio.h>
#include <sys/types.h>

namespace {
struct CrLfReader {
    std::FILE* file;
};

ssize_t readText(void* cookie, char* buffer, size_t size)
{
    std::FILE* file = static_cast<CrLfReader*>(cookie)->file;
    size_t count = 0;
    while (count < size) {
        int c = std::getc(file);
        if (c == EOF) break;
        if (c == '\r') {
            const int next = std::getc(file);
            if (next == '\n') {
                c = '\n';
            } else if (next != EOF) {
                std::ungetc(next, file);
            }
        }
        buffer[count++] = static_cast<char>(c);
    }
    if (count == 0 && std::ferror(file)) return -1;
    return static_cast<ssize_t>(count);
}

int closeText(void* cookie)
{
    CrLfReader* reader = static_cast<CrLfReader*>(cookie);
    const int result = std::fclose(reader->file);
    delete reader;
    return result;
}
} // namespace

bool openTextFile(const std::string& path, std::FILE*& stream)
{
    stream = nullptr;
    // Only a regular file is read: a FIFO would block, a device never end.
    std::FILE* file = nullptr;
    int error = 0;
    if (!openRegularFileStream(path, file, error)) return false;
    CrLfReader* reader = new (std::nothrow) CrLfReader{file};
    if (reader == nullptr) {
        std::fclose(file);
        return false;
    }
    cookie_io_functions_t functions = {readText, nullptr, nullptr, closeText};
    stream = ::fopencookie(reader, "r", functions);
    if (stream == nullptr) closeText(reader);
    return stream != nullptr;
}

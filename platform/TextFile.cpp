/*
 * Reads a file as a stdio stream in which each CR LF pair arrives as one LF. fopencookie wraps an
 * ordinary stream, and readText pulls bytes from it through the cookie. closeText closes that
 * stream and frees the cookie, so closing the outer stream releases everything. Both openers make
 * a plain read stream first, from a path or a rewound descriptor, and then wrap it.
 */
#include "platform/TextFile.h"

#include "platform/Descriptor.h"
#include "platform/RegularFile.h"

#include <cerrno>
#include <cstdio>
#include <new>
#include <stdio.h>
#include <sys/types.h>
#include <unistd.h>

namespace {
struct CrLfReader {
    std::FILE* file;
};

// Fills up to `size` bytes one getc at a time: "a\r\nb" gives "a\nb", "a\rb" pushes back the b and
// keeps the CR, and a CR at the end stays. It returns 0 at the end, and -1 only on an error with
// nothing read.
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
    // The inner stream's close result is what closing the wrapper reports.
    const int result = std::fclose(reader->file);
    delete reader;
    return result;
}

// Wraps `file` in a stream that turns CR LF into LF; the new stream owns
// `file`, which is closed when no stream can be made.
bool wrapText(std::FILE* file, std::FILE*& stream, int& error)
{
    CrLfReader* reader = new (std::nothrow) CrLfReader{file};
    if (reader == nullptr) {
        std::fclose(file);
        error = ENOMEM;
        return false;
    }
    cookie_io_functions_t functions = {readText, nullptr, nullptr, closeText};
    stream = ::fopencookie(reader, "r", functions);
    if (stream == nullptr) {
        error = errno != 0 ? errno : ENOMEM;
        // Also closes `file`, so the caller owns nothing after a failure.
        closeText(reader);
        return false;
    }
    return true;
}
} // namespace

bool openTextFile(const std::string& path, std::FILE*& stream, int& error)
{
    stream = nullptr;
    // Only a regular file is read: a FIFO would block, a device never end.
    std::FILE* file = nullptr;
    if (!openRegularFileStream(path, file, error)) return false;
    return wrapText(file, stream, error);
}

bool openTextFile(const std::string& path, std::FILE*& stream)
{
    int error = 0;
    return openTextFile(path, stream, error);
}

bool openDescriptorFromStart(int descriptor, bool text, std::FILE*& stream, int& error)
{
    stream = nullptr;
    error = 0;
    // Closes the descriptor on every early return until the stream takes it over.
    Descriptor owned(descriptor);
    if (::lseek(descriptor, 0, SEEK_SET) != 0) {
        error = errno;
        return false;
    }
    std::FILE* file = ::fdopen(descriptor, "rb");
    if (file == nullptr) {
        error = errno;
        return false;
    }
    owned.release();  // the stream's now
    if (!text) {
        stream = file;
        return true;
    }
    return wrapText(file, stream, error);
}

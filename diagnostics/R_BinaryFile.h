#pragma once
// The C stream under the binary reader and writer of the diagnostics file:
// the file's name, the stream opened unbuffered (reader and writer keep a
// buffer of their own), and the file's size when it was opened.

#include <cstdint>
#include <cstdio>
#include <string>

class R_BinaryFile {
public:
    // Copies the name (already in the product's encoding); opens nothing.
    explicit R_BinaryFile(const std::string& fileName);
    // Closes a stream that is still open, without looking at the outcome.
    ~R_BinaryFile();

    R_BinaryFile(const R_BinaryFile&) = delete;
    R_BinaryFile& operator=(const R_BinaryFile&) = delete;

    // Opens the file with the C library's `mode`, unbuffered, and learns its
    // size, closing a stream that is still open first. For reading ("r"
    // modes) only a regular file opens. False when it cannot be opened,
    // with openError() telling why.
    bool open(const char* mode);
    // The error (an errno value) of the last open that failed; 0 after one
    // that succeeded.
    int openError() const { return m_openError; }
    // As open, on a stream of its own over a duplicate of `descriptor` (an
    // open file that has no name to open it by); the size is the file's
    // size now.
    bool openDuplicate(int descriptor, const char* mode);
    // Closes the stream; false when none was open or closing failed.
    bool close();

    bool isOpen() const { return m_stream != nullptr; }
    // The open stream, or null.
    std::FILE* stream() const { return m_stream; }
    // True when the size at opening is known (a regular file), with `size`
    // set to it; false for a pipe or when no stream was opened.
    bool sizeAtOpen(std::uint64_t& size) const;

private:
    // Makes a newly opened stream unbuffered and learns the size.
    bool started();

    std::string m_fileName;
    std::FILE* m_stream = nullptr;
    bool m_sizeKnown = false;
    std::uint64_t m_sizeAtOpen = 0;
    int m_openError = 0;
};

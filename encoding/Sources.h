#pragma once
// The sources of text a conversion reads: the abstract byte source and
// its kinds over a string, a C stream (file) and a C++ stream.

#include "encoding/CowString.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <istream>

// Characters travel between sources and sinks as 32-bit values: a byte as
// 0 to 255, and endOfSource (all bits set) as the end marker.
constexpr std::uint32_t endOfSource = 0xFFFFFFFFu;

// Abstract character source of the encoding translator.
class Source {
public:
    virtual ~Source();
    // Lets go of what the source reads from; does nothing here.
    virtual void close();
    // The next byte (0 to 255) or endOfSource.
    virtual std::uint32_t Get() = 0;
    // Steps back one character so that the next Get returns it again.
    // Ungetting endOfSource does nothing.
    virtual void unget(std::uint32_t character) = 0;
    // Reads up to max bytes into buffer; 0 means the end was reached. The
    // converters read through this; it yields exactly what Get would. This
    // default calls Get per byte, the sources override it with bulk reads.
    virtual std::size_t read(unsigned char* buffer, std::size_t max);
};

// A source over an in-memory text; reading stops at the first NUL byte.
class StringSource : public Source {
public:
    StringSource() = default;
    // Replaces the text and starts reading at its first byte.
    void setText(CowString text);
    // Empties the text.
    void close() override;
    // The byte at the position (advancing), or endOfSource at a NUL byte.
    std::uint32_t Get() override;
    // Moves back one byte unless at the start or given endOfSource.
    void unget(std::uint32_t character) override;
    std::size_t read(unsigned char* buffer, std::size_t max) override;

private:
    CowString m_text;
    std::uint64_t m_position = 0;
};

// A source that reads a file through a C stream.
class FileSource : public Source {
public:
    FileSource() = default;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;
    // Closes the file if one is still open.
    ~FileSource() override;
    // Opens the file name for reading (mode "r"), closing any file held
    // before; false when it cannot be opened (the source then reads as
    // empty).
    bool open(CowString name);
    // The error (an errno value) of the last open that failed; 0 after one
    // that succeeded.
    int openError() const { return m_openError; }
    // Sets the end flag and closes the file.
    void close() override;
    // The next byte, or endOfSource at end of file, on a read error (which
    // is reported on standard error) or when no file is open.
    std::uint32_t Get() override;
    // Pushes the byte back into the stream; endOfSource is ignored.
    void unget(std::uint32_t character) override;
    std::size_t read(unsigned char* buffer, std::size_t max) override;

private:
    void reportReadError(int value);
    std::FILE* m_file = nullptr;
    bool m_atEnd = true;
    int m_openError = 0;
};

// A source over a std::istream (which it does not own).
class StreamSource : public Source {
public:
    explicit StreamSource(std::istream* stream = nullptr) : m_stream(stream) {}
    void setStream(std::istream* stream) { m_stream = stream; }
    // The stream's get(); endOfSource at its end or when there is no stream.
    std::uint32_t Get() override;
    // The stream's putback(character); endOfSource is ignored.
    void unget(std::uint32_t character) override;
    std::size_t read(unsigned char* buffer, std::size_t max) override;

private:
    std::istream* m_stream;
};

#pragma once
// The destinations a conversion writes: the abstract byte destination and
// its kinds into a string, a C stream (file) and a C++ stream.

#include "encoding/CowString.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ostream>

// Abstract character sink of the encoding translator.
class Destination {
public:
    virtual ~Destination();
    // Finishes writing; does nothing here.
    virtual void close();
    // Writes the four bytes of value (byte order is the sink's).
    virtual void putInt(std::uint32_t value) = 0;
    // Writes the low 8 bits of character as one byte.
    virtual void put(std::uint32_t character) = 0;
    // Writes the characters of text (up to its NUL).
    virtual void putString(CowString text) = 0;
    // Writes n bytes (NUL bytes included). The converters write through
    // this; the default calls put per byte, the sinks override it.
    virtual void write(const unsigned char* data, std::size_t n);
};

// A sink that collects everything written into an in-memory text.
class StringDestination : public Destination {
public:
    StringDestination() = default;
    // Does nothing.
    void putInt(std::uint32_t value) override;
    // Appends the byte.
    void put(std::uint32_t character) override;
    // Appends the string's text.
    void putString(CowString text) override;
    void write(const unsigned char* data, std::size_t n) override;
    // The text collected so far.
    const CowString& text() const { return m_text; }
    // Replaces the collected text.
    void setText(CowString text);

private:
    CowString m_text;
};

// A sink that writes a file through a C stream. Every operation does
// nothing while no file is open.
class FileDestination : public Destination {
public:
    FileDestination() = default;
    FileDestination(const FileDestination&) = delete;
    FileDestination& operator=(const FileDestination&) = delete;
    // Closes the file if one is still open.
    ~FileDestination() override;
    // Creates or truncates the file name for writing (mode "w"), closing
    // any file held before; false when it cannot be opened.
    bool open(CowString name);
    // Takes over an open C stream (closed by close()); false for null.
    bool attach(std::FILE* file);
    // Closes the file (fclose).
    void close() override;
    // Writes value least significant byte first.
    void putInt(std::uint32_t value) override;
    void put(std::uint32_t character) override;
    void putString(CowString text) override;
    void write(const unsigned char* data, std::size_t n) override;
    // False once a write or the closing failed.
    bool good() const { return m_good; }

private:
    std::FILE* m_file = nullptr;
    bool m_good = true;
};

// A sink over a std::ostream (which it does not own). Every operation does
// nothing when no stream is set.
class StreamDestination : public Destination {
public:
    explicit StreamDestination(std::ostream* stream = nullptr) : m_stream(stream) {}
    void setStream(std::ostream* stream) { m_stream = stream; }
    // Writes value most significant byte first.
    void putInt(std::uint32_t value) override;
    void put(std::uint32_t character) override;
    void putString(CowString text) override;
    void write(const unsigned char* data, std::size_t n) override;

private:
    std::ostream* m_stream;
};

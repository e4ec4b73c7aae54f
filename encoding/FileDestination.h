#pragma once

#include <cstdio>

#include "encoding/CowString.h"
#include "encoding/Destination.h"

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

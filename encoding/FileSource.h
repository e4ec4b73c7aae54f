#pragma once

#include <cstdio>

#include "encoding/CowString.h"
#include "encoding/Source.h"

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
};

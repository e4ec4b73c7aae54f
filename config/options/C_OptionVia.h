#pragma once
// Options `via` and `list`: each value names a file whose words are read as
// further arguments, at the point where the option was read.

#include "config/options/C_OptionListKinds.h"

#include <istream>
#include <streambuf>
#include <string>

// The part of an argument stream's buffer that reads a further file in the
// middle of the stream: the words of the pushed file come next, before the
// rest of the source that named it. The argument stream that the command
// line parses is built over a buffer of this kind.
class C_ArgFileStreamBuffer : public std::streambuf {
public:
    // Reads the file at `path` (product encoding) before everything else.
    virtual void pushFile(const std::string& path) = 0;
};

class C_OptionVia : public C_OptionStringList {
public:
    explicit C_OptionVia(const std::string& longName) : C_OptionStringList(longName) {}

    std::string asText() const override { return std::string(); }
    // Reads the file name (C_ValueExpectedException when none follows), then
    // processVia with it and the stream.
    bool setFrom(std::istream& stream, bool* attached) override;

    // Records a file name (as written) in the list of values.
    void addFileName(const std::string& name) { append(name); }
};

// Records `fileName` (unconverted) in the option's values, then, when the
// file (converted from the product encoding, '\' made '/') is a readable
// regular file and the stream's buffer is a C_ArgFileStreamBuffer, pushes it
// there and returns true. Otherwise raises C_InvalidViaException with the
// path in the product encoding.
bool processVia(C_OptionVia* option, const char* fileName, std::istream& stream);

#pragma once
// Helpers shared by the fuzz targets: a private working directory, quiet
// standard streams, and reading the fuzz input piece by piece.

#include "encoding/EncodingKind.h"
#include "platform/FileSystem.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace fuzzsupport {

// A fresh directory of this process under the temporary directory, made the
// working directory on first use, so that names in the input (via files,
// configuration files) resolve to nothing outside it. The caller may place
// small files there.
inline const std::string& workDirectory(const char* target)
{
    static const std::string directory = [target] {
        std::filesystem::path path = std::filesystem::temp_directory_path()
                                     / (std::string("sedimark-") + target + "-fuzz-" + std::to_string(::getpid()));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
        std::filesystem::current_path(path);
        static std::string removeAtExit = path.string();
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(removeAtExit, ignored);
        });
        return path.string();
    }();
    return directory;
}

// Every encoding a product can read its text files in.
inline constexpr EncodingKind kEncodings[] = {eceNone, eceEUC, eceSJIS, eceOldJIS, eceNewJIS, eceNECJIS, eceUTF};

// Makes `directory` the bin directory of every product (so that a product
// word is accepted and its files are looked for there) and the language
// "C", whatever the machine's environment holds.
inline void setProductEnvironment(const std::string& directory)
{
    for (const char* variable : {"KVCPPBIN", "KVCBIN", "KVDBIN", "KVJBIN"})
        setEnv(variable, directory.c_str());
    setEnv("LANG", "C");
}

// setProductEnvironment, plus two variables that argument and
// configuration files can substitute ($FUZZ_SHORT holds a blank,
// $FUZZ_LONG is 300 characters long).
inline void setArgumentFileEnvironment(const std::string& directory)
{
    setProductEnvironment(directory);
    setEnv("FUZZ_SHORT", "x y");
    setEnv("FUZZ_LONG", std::string(300, 'l').c_str());
}

// Sends std::cout and std::cerr (the programs' reports on bad input) to
// nowhere: printing them for every input would only slow the fuzzer down.
inline void silenceStreams()
{
    static std::ostringstream sink;
    std::cout.rdbuf(sink.rdbuf());
    std::cerr.rdbuf(sink.rdbuf());
    sink.str(std::string());
}

// Writes bytes to a file, replacing it.
inline void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Takes bytes from the front of the input.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    // The next byte, 0 when none is left.
    std::uint8_t byte()
    {
        if (m_position >= m_size) return 0;
        return m_data[m_position++];
    }
    // Everything not taken yet.
    std::string rest() const
    {
        return std::string(reinterpret_cast<const char*>(m_data) + m_position, m_size - m_position);
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_position = 0;
};

// Stops the run with a message when a property of the output does not hold.
inline void require(bool holds, const char* what)
{
    if (holds) return;
    std::fprintf(stderr, "fuzz property failed: %s\n", what);
    std::abort();
}

} // namespace fuzzsupport

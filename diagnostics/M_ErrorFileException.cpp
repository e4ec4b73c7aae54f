/*
 * Exception types for opening, reading and appending to the error file, each giving its message
 * through what(). Types that carry a file name or version id build their text once, in the
 * constructor, and return its c_str(), so the pointer lives as long as the exception does. The
 * others return fixed literals.
 */
#include "diagnostics/M_ErrorFileException.h"

#include <sstream>

namespace {

// Lowercase hex with no prefix or padding, so 255 gives "ff".
std::string hexText(std::uint32_t value)
{
    std::ostringstream out;
    out << std::hex << value;
    return out.str();
}

} // namespace

M_BadFileOpenException::M_BadFileOpenException(const std::string& fileName)
    : m_fileName(fileName), m_text("Cannot write error file '" + fileName + "'.")
{
}

const char* M_BadFileOpenException::what() const noexcept
{
    return m_text.c_str();
}

// The version read from the file is shown in hex, while the expected value is fixed text.
M_BadErrorFileVersion::M_BadErrorFileVersion(std::uint32_t versionId)
    : m_versionId(versionId),
      m_text("Error file has incorrect version: " + hexText(versionId) + ". Expected: 9300\n")
{
}

const char* M_BadErrorFileVersion::what() const noexcept
{
    return m_text.c_str();
}

const char* M_BadInfoTypeException::what() const noexcept
{
    return "unknown error record type in error file";
}

const char* M_HasListParameterException::what() const noexcept
{
    return "error file has string list parameter";
}

const char* M_BadIntReadException::what() const noexcept
{
    return "problems reading an int from error file";
}

const char* M_BadTextReadException::what() const noexcept
{
    return "problems reading a text string from error file";
}

const char* M_BadIntWriteException::what() const noexcept
{
    return "problems writing an int from error file";
}

const char* M_BadTextWriteException::what() const noexcept
{
    return "problems writing a text string from error file";
}

M_BadVersionForAppendException::M_BadVersionForAppendException(std::uint32_t versionId)
    : m_versionId(versionId),
      m_text("Cannot append to error file with incorrect version.  Error file has version: "
             + hexText(versionId) + ". Expected: 9300\n")
{
}

const char* M_BadVersionForAppendException::what() const noexcept
{
    return m_text.c_str();
}

const char* M_EOFException::what() const noexcept
{
    return "M_EOFException";
}

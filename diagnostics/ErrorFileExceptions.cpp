/*
 * Builds the texts that the diagnostics-file exceptions report. Those that carry a version id or a
 * file name compose their text once, in the constructor, and what() returns the stored copy. The
 * plain kinds return fixed literals. The two reading kinds that carry an error number write their
 * text into a function-local string, one per class, and what() returns that string.
 */
#include "diagnostics/ErrorFileExceptions.h"

#include "core/NumberText.h"

#include <cstring>
#include <sstream>
#include <string>

namespace {

// Lower-case hex digits with no prefix or padding, so 0x7900 gives "7900" in the message.
std::string hexText(std::uint32_t value)
{
    std::ostringstream out;
    out << std::hex << value;
    return out.str();
}

} // namespace

// The text is composed here so that what(), which is noexcept, only hands out a buffer that
// already exists.
M_BadFileOpenException::M_BadFileOpenException(const std::string& fileName)
    : m_fileName(fileName), m_text("Cannot write error file '" + fileName + "'.")
{
}

const char* M_BadFileOpenException::what() const noexcept
{
    return m_text.c_str();
}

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

namespace {

// Created on first call, and empty until the first R_ReadingReadException is constructed.
std::string& readTextOfClass()
{
    static std::string text;
    return text;
}

std::string& eofTextOfClass()
{
    static std::string text;
    return text;
}

} // namespace

// An exception constructed without text reports the generic message.
const char* R_WritingException::what() const noexcept
{
    return m_text.empty() ? "Problems writing binary file." : m_text.c_str();
}

const char* R_ReadingException::what() const noexcept
{
    return "Problems reading binary file.";
}

R_ReadingReadException::R_ReadingReadException(int errorNumber) : R_ReadingException(errorNumber)
{
    // strerror's text is copied into the string at once, before a later strerror call can
    // overwrite it. An error number of 13 gives "errno (13): " followed by the system's text for
    // 13.
    readTextOfClass() = "Problems reading binary file. errno (" + intToString(errorNumber)
                        + "): " + std::strerror(errorNumber);
}

const char* R_ReadingReadException::what() const noexcept
{
    return readTextOfClass().c_str();
}

R_ReadingEOFException::R_ReadingEOFException(int errorNumber) : R_ReadingException(errorNumber)
{
    // Same composition as the read error, with "at eof" added to the fixed part.
    eofTextOfClass() = "Problems reading binary file at eof. errno (" + intToString(errorNumber)
                       + "): " + std::strerror(errorNumber);
}

const char* R_ReadingEOFException::what() const noexcept
{
    return eofTextOfClass().c_str();
}

/*
 * Gives the reader and writer exceptions their texts. The writing and general reading errors
 * report fixed texts. The read and end-of-file errors build theirs from the errno value passed to
 * the constructor. Each of those two texts lives in one static string per class, which is
 * overwritten on construction and returned by what().
 */
#include "diagnostics/R_Exceptions.h"

#include "core/NumberText.h"

#include <cstring>
#include <string>

namespace {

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

const char* R_WritingException::what() const noexcept
{
    return "Problems writing binary file.";
}

const char* R_ReadingException::what() const noexcept
{
    return "Problems reading binary file.";
}

R_ReadingReadException::R_ReadingReadException(int errorNumber)
{
    readTextOfClass() = "Problems reading binary file. errno (" + intToString(errorNumber)
                        + "): " + std::strerror(errorNumber);
}

const char* R_ReadingReadException::what() const noexcept
{
    return readTextOfClass().c_str();
}

R_ReadingEOFException::R_ReadingEOFException(int errorNumber)
{
    eofTextOfClass() = "Problems reading binary file at eof. errno (" + intToString(errorNumber)
                       + "): " + std::strerror(errorNumber);
}

const char* R_ReadingEOFException::what() const noexcept
{
    return eofTextOfClass().c_str();
}

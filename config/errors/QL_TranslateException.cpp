/*
 * Implements the file-open translation error: both constructors store the name in one class-wide
 * string, and what() rebuilds the message from it on each call, falling back to a fixed literal if
 * formatting throws.
 */
#include "config/errors/QL_TranslateException.h"

#include "encoding/CowString.h"

QL_TranslateFileOpenException::QL_TranslateFileOpenException(const std::string& name) : QL_TranslateException("")
{
    fileName() = name;
}

QL_TranslateFileOpenException::QL_TranslateFileOpenException(const CowString& name) : QL_TranslateException("")
{
    fileName() = name.c_str();
}

const char* QL_TranslateFileOpenException::what() const noexcept
{
    try {
        text() = "Cannot open file: '" + fileName() + "'.";
    } catch (...) {
        return "Cannot open file";
    }
    return text().c_str();
}

std::string& QL_TranslateFileOpenException::fileName()
{
    static std::string name;
    return name;
}

std::string& QL_TranslateFileOpenException::text()
{
    static std::string message;
    return message;
}

/*
 * Gives U_UserException one shared message in a function-local static, which each constructor
 * overwrites and what(), print() and classText() read back; U_Exception always reports a fixed
 * text.
 */
#include "core/U_Exception.h"

const char* U_Exception::what() const noexcept
{
    return "don't know cause";
}

std::string& U_UserException::text()
{
    static std::string processText;
    return processText;
}

const std::string& U_UserException::classText()
{
    return text();
}

U_UserException::U_UserException()
{
    text() = "UserException: don't know cause";
}

U_UserException::U_UserException(const std::string& message)
{
    text() = message;
}

const char* U_UserException::what() const noexcept
{
    return text().c_str();
}

std::ostream& U_UserException::print(std::ostream& out) const
{
    return out << what();
}

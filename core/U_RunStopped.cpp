/*
 * The base constructor sets the shared text, and m_text copies it at once, so what() keeps this
 * message after later exceptions replace it.
 */
#include "core/U_RunStopped.h"

U_RunStopped::U_RunStopped(const std::string& action, const std::string& path, const std::string& reason)
    : U_UserException("Cannot " + action + " '" + path + "': " + reason + " - nothing was stored."),
      m_text(classText())
{
}

const char* U_RunStopped::what() const noexcept
{
    return m_text.c_str();
}

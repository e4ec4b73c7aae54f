/*
 * Constructs the configuration error: a message alone gets status 10, unmarked; an explicit status
 * is kept and marked as given.
 */
#include "config/errors/C_ConfigurationException.h"

C_ConfigurationException::C_ConfigurationException(const std::string& message)
    : U_UserException(message), m_exitStatus(10), m_hasExitStatus(false)
{
}

C_ConfigurationException::C_ConfigurationException(int status, const std::string& message)
    : U_UserException(message), m_exitStatus(status), m_hasExitStatus(true)
{
}

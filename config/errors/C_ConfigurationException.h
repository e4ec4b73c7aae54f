#pragma once
// The error of every command-line and configuration problem. The run frame
// ends the run with the configuration-error status (10) for all of them.

#include "core/U_Exception.h"

#include <string>

class C_ConfigurationException : public U_UserException {
public:
    // The message becomes the process-wide user-error text; status 10, not
    // marked as carrying a status of its own.
    explicit C_ConfigurationException(const std::string& message);
    // Carries `status` and marks it as given.
    C_ConfigurationException(int status, const std::string& message);
    C_ConfigurationException(const C_ConfigurationException& other) = default;
    ~C_ConfigurationException() override = default;

    virtual int exitStatus() const { return m_exitStatus; }
    virtual bool hasExitStatus() const { return m_hasExitStatus; }

private:
    int m_exitStatus;
    bool m_hasExitStatus;
};

#pragma once
// A run that cannot go on without storing a wrong baseline: something it
// needs could not be had (a file opened or read, a tool started), and going
// on would take the missing piece for an answer. The run ends instead, with
// nothing stored; the runner reports it by its text, one line, status 18.

#include "core/U_Exception.h"

#include <string>

class U_RunStopped : public U_UserException {
public:
    // `action` says what could not be done to `path` ("open", "read",
    // "start"); `reason` is the system's text for why. The text: "Cannot
    // <action> '<path>': <reason> - nothing was stored."
    U_RunStopped(const std::string& action, const std::string& path, const std::string& reason);
    const char* what() const noexcept override;

private:
    std::string m_text;
};

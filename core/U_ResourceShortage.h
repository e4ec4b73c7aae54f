#pragma once
// A shortage of the process's own resources (file descriptors, memory) met
// while opening, creating or reading a file the run needs. It is no property
// of that file: a run that went on would take the file as missing or
// unreadable and store a wrong baseline, so the run ends instead, with
// nothing stored. The runner reports it by its text, one line, status 18.
// Which errors are shortages is decided by the platform layer
// (platform/ResourceShortage.h), which raises it.

#include "core/U_Exception.h"

#include <string>

class U_ResourceShortage : public U_UserException {
public:
    // `action` says what could not be done to `path` ("open", "read",
    // "create a temporary file in"); `reason` is the system's text for the
    // shortage. The text: "Cannot <action> '<path>': <reason> - nothing was
    // stored."
    U_ResourceShortage(const std::string& action, const std::string& path, const std::string& reason);
    const char* what() const noexcept override;

private:
    std::string m_text;
};

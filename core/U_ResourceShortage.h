#pragma once
// A shortage of the process's own resources (file descriptors, memory) met
// while opening, creating or reading a file the run needs. It is no property
// of that file: a run that went on would take the file as missing or
// unreadable and store a wrong baseline, so the run stops (U_RunStopped),
// with nothing stored. Which errors are shortages is decided by the platform
// layer (platform/ResourceShortage.h), which raises it.

#include "core/U_RunStopped.h"

#include <string>

class U_ResourceShortage : public U_RunStopped {
public:
    // `action` says what could not be done to `path` ("open", "read",
    // "create a temporary file in"); `reason` is the system's text for the
    // shortage. The text: "Cannot <action> '<path>': <reason> - nothing was
    // stored."
    U_ResourceShortage(const std::string& action, const std::string& path, const std::string& reason)
        : U_RunStopped(action, path, reason)
    {
    }
};

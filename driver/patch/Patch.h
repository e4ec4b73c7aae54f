#pragma once

#include "core/U_Ref.h"
#include "driver/patch/FilePatch.h"

#include <map>
#include <string>

// The line patches made from one run of the diff tool, keyed by file name
// (compared byte by byte).
class Patch : public U_Ref
{
public:
    // An empty map.
    Patch();
    ~Patch() override;

    // Stores the FilePatch under its file name and returns true; returns false
    // and changes nothing when a FilePatch of that name is there already (or
    // when given none).
    bool addFilePatch(U_RefPtr<FilePatch> filePatch);

    // The FilePatch stored under exactly that name, or none.
    U_RefPtr<FilePatch> filePatch(const std::string& name) const;

private:
    std::map<std::string, U_RefPtr<FilePatch>> m_filePatches;
};

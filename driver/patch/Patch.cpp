/*
 * Keeps at most one FilePatch per file name: a later FilePatch with a taken name is refused, and
 * looking up an absent name returns an empty pointer.
 */
#include "driver/patch/Patch.h"

Patch::Patch() = default;

Patch::~Patch() = default;

bool Patch::addFilePatch(U_RefPtr<FilePatch> filePatch)
{
    if (!filePatch)
        return false;
    // emplace does not overwrite: its second is false when the name exists, so the first FilePatch
    // stays.
    return m_filePatches.emplace(filePatch->fileName(), filePatch).second;
}

U_RefPtr<FilePatch> Patch::filePatch(const std::string& name) const
{
    const auto found = m_filePatches.find(name);
    if (found == m_filePatches.end())
        return U_RefPtr<FilePatch>();
    return found->second;
}

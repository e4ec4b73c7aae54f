/*
 * Builds file identities from paths and reads back their two texts. makeFileIdentity normalizes
 * separators before resolving the full path, fileIdentityOfPath canonicalizes instead, and
 * filenameForOutput picks which of the two texts to print.
 */
#include "config/files/U_Filename.h"

#include "config/files/FileUtils.h"
#include "platform/FileSystem.h"

U_Filename::U_Filename(const std::string& fullPath, const std::string& givenPath)
    : m_fullPath(fullPath), m_givenPath(givenPath)
{
}

U_Filename::U_Filename(const U_FilenameString& fullPath, const U_FilenameString& givenPath)
    : m_fullPath(fullPath), m_givenPath(givenPath)
{
}

std::string U_Filename::fullPath() const
{
    // An unset handle, as in a default-constructed U_Filename, gives an empty string instead of
    // asking the store for text.
    return m_fullPath.isSet() ? m_fullPath.str() : std::string();
}

// The internal encoding is EUC, so the internal form is a copy of the text.
std::string U_Filename::fullPathInternal() const
{
    return fullPath();
}

std::string U_Filename::givenPath() const
{
    return m_givenPath.isSet() ? m_givenPath.str() : std::string();
}

std::string U_Filename::givenPathInternal() const
{
    return givenPath();
}

U_Filename makeFileIdentity(const std::string& path)
{
    const std::string named = normalizeFilename(path);
    // The full path is resolved from the normalized text, so both handles hold forward slashes:
    // "a\b.txt" gives the path as named "a/b.txt".
    const std::string full = ::fullPath(named);
    return U_Filename(full, named);
}

U_Filename fileIdentityOfPath(const std::string& path)
{
    return U_Filename(canonicalPath(path), path);
}

std::string filenameForOutput(bool expand, const U_Filename& file)
{
    return expand ? file.fullPathInternal() : file.givenPathInternal();
}

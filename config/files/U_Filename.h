#pragma once
// A file as the system tracks it: its absolute path and the path as it was
// named, both interned in the process-wide file-name store. Two values name
// the same file when their absolute paths are the same store entry, so names
// that differ only in the case of ASCII letters are one file.

#include "config/files/FileUtils.h"
#include "core/U_SingletonStringStore.h"

#include <string>


class U_Filename {
public:
    // Two empty handles.
    U_Filename() = default;
    // Interns the full path first, then the path as named.
    U_Filename(const std::string& fullPath, const std::string& givenPath);
    U_Filename(const char* fullPath, const char* givenPath)
        : U_Filename(std::string(fullPath), std::string(givenPath)) {}
    // Takes two existing handles.
    U_Filename(const U_FilenameString& fullPath, const U_FilenameString& givenPath);

    // The full path's handle and text (the text interned first for that name).
    const U_FilenameString& fullPathString() const { return m_fullPath; }
    std::string fullPath() const;
    // The full path in the internal encoding (a copy).
    std::string fullPathInternal() const;
    // The path-as-named handle and text.
    const U_FilenameString& givenPathString() const { return m_givenPath; }
    std::string givenPath() const;
    // The path as named in the internal encoding (a copy).
    std::string givenPathInternal() const;
    // Both handles are set.
    bool isSet() const { return m_fullPath.isSet(); }

    // Identity of the full path's store entry; the path as named plays no part.
    friend bool operator==(const U_Filename& a, const U_Filename& b) { return a.m_fullPath == b.m_fullPath; }
    friend bool operator!=(const U_Filename& a, const U_Filename& b) { return a.m_fullPath != b.m_fullPath; }
    friend bool operator<(const U_Filename& a, const U_Filename& b) { return a.m_fullPath < b.m_fullPath; }

private:
    U_FilenameString m_fullPath;
    U_FilenameString m_givenPath;
};

// The file named by `path` (internal encoding): '\' becomes '/', the full
// path is fullPath() of that; never fails (an unresolvable path stays as named).
U_Filename makeFileIdentity(const std::string& path);

// Full path = canonicalPath(path), path as named = the path unchanged.
U_Filename fileIdentityOfPath(const std::string& path);

// The full path when `expand` is true, else the path as named.
std::string filenameForOutput(bool expand, const U_Filename& file);


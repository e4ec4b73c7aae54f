#pragma once
// Byte-level operations on path strings. The only separator they know is
// '/'; '\' is an ordinary character except in the two slash conversions.
// No text-encoding conversion happens here. "Ignoring case" means A-Z count
// as a-z and every other byte compares unchanged.

#include <string>

// The second character is ':' (a drive), or the first is '/'.
bool pathIsAbsolute(const std::string& path);
// The path contains a '/'.
bool pathHasSlash(const std::string& path);
// The path is "/" or three characters with ':' second (a drive root).
bool pathIsRoot(const std::string& path);
// The directory part: "." for a path without '/', "/" for "/x", the drive
// root for "C:" and "C:/x", "a" for "a/b/", "a/" for "a//b".
std::string pathDirName(const std::string& path);
// The part after the last '/', once one trailing '/' has been dropped from a
// path longer than one character.
std::string pathBaseName(const std::string& path);
// The part after the last '.' of the last component, or empty.
std::string pathExtension(const std::string& path);
// The path without the last component's last '.' and what follows it.
std::string pathRemoveExtension(const std::string& path);
// pathRemoveExtension(pathBaseName(path)).
std::string pathStemName(const std::string& path);
// The name and the extension, with a '.' between unless the extension is
// empty or starts with '.', or the name ends with '.'.
std::string pathAddExtension(const std::string& name, const std::string& extension);
// The directory, a '/' unless it ends with one, and the name; the other one
// alone when either is empty (a directory of "." or "./" counts as empty).
std::string pathJoin(const std::string& directory, const std::string& name);
// The name when it is absolute, else pathJoin(directory, name).
std::string pathJoinIfRelative(const std::string& directory, const std::string& name);
std::string pathToBackslashes(const std::string& path);
std::string pathToForwardSlashes(const std::string& path);
// The prefix is not longer than the path and starts it, ignoring case.
bool pathHasPrefix(const std::string& prefix, const std::string& path);
// Same length and same characters, ignoring case.
bool pathEqualIgnoringCase(const std::string& a, const std::string& b);
// The path can only name a directory: it ends with '/', is ".", or ends
// with "/." or "..".
bool pathIsDirectorySyntax(const std::string& path);
// Position of the last component's last '.', or std::string::npos.
std::string::size_type pathExtensionDot(const std::string& path);
// The file name of a Qt 4 plug-in library: name, "4", ".dll".
std::string libraryFileName(const std::string& name);

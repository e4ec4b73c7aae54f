#pragma once
// Encoding-safe file utilities: the one place where file names cross from
// the internal encoding (EUC) to the product encoding of the platform and
// back. Every path taken and returned here is in the internal encoding and
// uses '/' separators. None of these operations raises an error, but for a
// shortage of descriptors or memory where isUsableTempDir says so.

#include <cstdio>
#include <string>

// The absolute form of a path: a bare name that is not a directory is joined
// to the current directory; otherwise the directory part (the whole path for
// a directory) is made absolute when it exists and the name part joined to
// it. A path whose directory does not exist comes back unchanged.
std::string fullPath(const std::string& path);

// The working directory with '/' separators ("." when it cannot be read).
std::string currentDirectory();

// The path with every '/' made the native separator. The native separator is
// '/' here, so the path comes back unchanged (also with option `debug`
// holding "os-independent-slash").
std::string nativeSlashes(const std::string& path);

// Wrappers of the byte-level path operations (core/PathUtils.h); each returns
// exactly what the byte-level operation returns.
bool isAbsolutePath(const std::string& path);                               // pathIsAbsolute
bool hasSlash(const std::string& path);                                     // pathHasSlash
std::string dirName(const std::string& path);                               // pathDirName
std::string baseName(const std::string& path);                              // pathBaseName
std::string stemName(const std::string& path);                              // pathStemName
std::string removeExtension(const std::string& path);                       // pathRemoveExtension
std::string extensionOf(const std::string& path);                           // pathExtension
std::string addExtension(const std::string& name, const std::string& ext);  // pathAddExtension
std::string joinPath(const std::string& directory, const std::string& name);// pathJoin
bool filenameLess(const std::string& a, const std::string& b);              // FilenameStringCompare
bool samePathIgnoringCase(const std::string& a, const std::string& b);      // pathEqualIgnoringCase
bool hasPathPrefix(const std::string& prefix, const std::string& path);     // pathHasPrefix
std::string normalizeFilename(const std::string& path);                     // pathToForwardSlashes

// File tests; the name is converted to the product encoding first.
// The name exists.
bool fileExists(const std::string& path);
// The name is a directory.
bool isDirectory(const std::string& path);
// The name is a regular file.
bool isRegularFile(const std::string& path);
// The name can be read and is not a directory.
bool isReadableFile(const std::string& path);

// Creates a new, empty temporary file exclusively (mode 0600) in `directory`,
// named "odl" + the process id + a unique suffix, and returns its name; the
// caller owns the file and removes it. "" when no file can be created there.
std::string tempFileName(const std::string& directory);
// The prefix of temporary file names: "odl" and the process id.
std::string tempFilePrefix();
// tempFileName in the current product's temporary directory (findTempDir).
// Raises what findTempDir raises.
std::string tempFileNameInTempDir();
// The directory exists, is a directory and a temporary file can be created
// in it. The probe file has no name (openAnonymousTempFile): nothing of it
// is ever seen in the directory. Raises U_ResourceShortage when the probe
// meets a shortage of descriptors or memory, which says nothing about the
// directory.
bool isUsableTempDir(const std::string& directory);

/*
 * Converts paths between the internal and product encodings around platform file calls, and builds
 * absolute paths and temporary files on top of them. Tests such as fileExists convert the name
 * before asking the platform; platform results are converted back and given '/' separators by
 * normalizeFilename. fullPath combines isDirectory, dirName, baseName and lexicalFullPath, and the
 * temporary-file helpers share the prefix from tempFilePrefix.
 */
#include "config/files/FileUtils.h"

#include "config/product/EncodingConversions.h"
#include "config/product/ProductEnvironment.h"
#include "config/files/TempDirectory.h"
#include "core/PathUtils.h"
#include "core/U_SingletonStringStore.h"
#include "platform/FileSystem.h"
#include "platform/RegularFile.h"
#include "platform/ResourceShortage.h"
#include "platform/TempFile.h"

std::string fullPath(const std::string& path)
{
    // A bare name that is not a directory lies in the current directory.
    const bool directoryPath = isDirectory(path);
    // Example: "a.txt" with current directory "/home/u" gives "/home/u/a.txt"; the name itself is
    // not tested for existence.
    if (!hasSlash(path) && !directoryPath) return joinPath(currentDirectory(), path);

    std::string directory;
    std::string name;
    if (directoryPath) {
        directory = path;
    } else {
        directory = dirName(path);
        name = baseName(path);
    }

    std::string absolute;
    // Only the directory part is resolved; when it does not exist or resolving fails, the input
    // comes back untouched, so a relative path can be returned.
    if (!fileExists(directory) || !lexicalFullPath(toProductEncoding(directory), absolute)) return path;
    std::string result = normalizeFilename(fromProductEncoding(absolute));
    // For a directory path the name stays empty and the resolved directory is the whole result.
    if (!name.empty()) result = joinPath(result, name);
    // Linux has no short names: the long form of the result is the result.
    return result;
}

std::string currentDirectory()
{
    return normalizeFilename(fromProductEncoding(pathCurrentDirectory()));
}

std::string nativeSlashes(const std::string& path)
{
    // The native separator is '/' on this platform, so there is nothing to
    // convert whether or not the "os-independent-slash" debug keyword is given.
    return path;
}

bool isAbsolutePath(const std::string& path) { return pathIsAbsolute(path); }
bool hasSlash(const std::string& path) { return pathHasSlash(path); }
std::string dirName(const std::string& path) { return pathDirName(path); }
std::string baseName(const std::string& path) { return pathBaseName(path); }
std::string stemName(const std::string& path) { return pathStemName(path); }
std::string removeExtension(const std::string& path) { return pathRemoveExtension(path); }
std::string extensionOf(const std::string& path) { return pathExtension(path); }
std::string addExtension(const std::string& name, const std::string& ext) { return pathAddExtension(name, ext); }
std::string joinPath(const std::string& directory, const std::string& name) { return pathJoin(directory, name); }
bool filenameLess(const std::string& a, const std::string& b) { return FilenameStringCompare()(a, b); }
bool samePathIgnoringCase(const std::string& a, const std::string& b) { return pathEqualIgnoringCase(a, b); }
bool hasPathPrefix(const std::string& prefix, const std::string& path) { return pathHasPrefix(prefix, path); }
std::string normalizeFilename(const std::string& path) { return pathToForwardSlashes(path); }

bool fileExists(const std::string& path)
{
    return pathExists(toProductEncoding(path));
}

bool isDirectory(const std::string& path)
{
    return pathIsDirectory(toProductEncoding(path));
}

bool isRegularFile(const std::string& path)
{
    return pathIsRegularFile(toProductEncoding(path));
}

bool isReadableFile(const std::string& path)
{
    // Readability alone is not enough: a readable directory is rejected.
    return pathIsReadable(toProductEncoding(path)) && !isDirectory(path);
}

std::string tempFilePrefix()
{
    // With process id 4321 the prefix is "odl4321".
    return "odl" + std::to_string(processId());
}

std::string tempFileName(const std::string& directory)
{
    std::string name;
    // An empty result signals that no file could be made; a created file stays on disk for the
    // caller.
    if (!createTempFile(toProductEncoding(directory), tempFilePrefix(), name)) return std::string();
    return fromProductEncoding(name);
}

std::string tempFileNameInTempDir()
{
    return tempFileName(findTempDir());
}

bool isUsableTempDir(const std::string& directory)
{
    if (!fileExists(directory) || !isDirectory(directory)) return false;
    int descriptor = -1;
    int error = 0;
    const std::string local = toProductEncoding(directory);
    // The probe opens an unnamed file, so a successful test leaves no entry in the directory.
    if (!openAnonymousTempFile(local, tempFilePrefix(), descriptor, error)) {
        // A shortage of descriptors or memory is raised here rather than reported as an unusable
        // directory; other errors end in false.
        failOnResourceShortage(error, "create a temporary file in", local);
        return false;
    }
    // The descriptor is closed at once so the probe holds nothing open.
    closeDescriptor(descriptor);
    return true;
}

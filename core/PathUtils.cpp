/*
 * Implements the path helpers as string scans from the end, where rfind of '/' and '.' finds the
 * directory, base name and extension. The extension functions share pathExtensionDot, and
 * pathStemName chains the base-name and extension steps. The case-ignoring comparisons fold each
 * byte through lowerAscii, and equality is the prefix test plus a length check.
 */
#include "core/PathUtils.h"

namespace {
unsigned char lowerAscii(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    // Widening to unsigned char first keeps bytes above 127 unchanged.
    return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u - 'A' + 'a') : u;
}

bool endsWith(const std::string& text, const std::string& tail)
{
    // The size check comes first so the subtraction cannot wrap.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}
} // namespace

bool pathIsAbsolute(const std::string& path)
{
    return (path.size() >= 2 && path[1] == ':') || (!path.empty() && path[0] == '/');
}

bool pathHasSlash(const std::string& path)
{
    return path.find('/') != std::string::npos;
}

bool pathIsRoot(const std::string& path)
{
    return path == "/" || (path.size() == 3 && path[1] == ':');
}

std::string pathDirName(const std::string& path)
{
    const std::string::size_type n = path.size();
    std::string copy = path;
    // "C:" becomes "C:/", so the search below finds the slash at 2 and returns "C:/".
    if (n == 2 && path[1] == ':') copy += '/';
    // "a/b/" becomes "a/b", giving "a"; a root such as "/" keeps its slash.
    if (n != 0 && copy[n - 1] == '/' && !pathIsRoot(copy)) copy.erase(n - 1, 1);

    const std::string::size_type slash = copy.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    // "C:/x" has its last slash at 2, so the result is "C:/".
    if (slash == 2 && copy[1] == ':') return copy.substr(0, 3);
    return copy.substr(0, slash);
}

std::string pathBaseName(const std::string& path)
{
    std::string copy = path;
    // Because the size must exceed one, "/" keeps its slash and yields an empty base name.
    if (copy.size() > 1 && copy.back() == '/') copy.pop_back();
    const std::string::size_type slash = copy.rfind('/');
    if (slash == std::string::npos) return copy;
    return copy.substr(slash + 1);
}

std::string::size_type pathExtensionDot(const std::string& path)
{
    const std::string::size_type dot = path.rfind('.');
    if (dot == std::string::npos) return std::string::npos;
    const std::string::size_type slash = path.rfind('/');
    // A dot before the last slash is a directory's: "a.d/f" has no extension.
    if (slash != std::string::npos && dot < slash) return std::string::npos;
    return dot;
}

std::string pathExtension(const std::string& path)
{
    const std::string::size_type dot = pathExtensionDot(path);
    // "f.tar.gz" gives "gz", and "f." gives "".
    return dot == std::string::npos ? std::string() : path.substr(dot + 1);
}

std::string pathRemoveExtension(const std::string& path)
{
    const std::string::size_type dot = pathExtensionDot(path);
    return dot == std::string::npos ? path : path.substr(0, dot);
}

std::string pathStemName(const std::string& path)
{
    return pathRemoveExtension(pathBaseName(path));
}

std::string pathAddExtension(const std::string& name, const std::string& extension)
{
    std::string result = name;
    // "f" with "txt", "f." with "txt" and "f" with ".txt" all give "f.txt".
    if (!extension.empty() && extension[0] != '.' && !(name.size() > 0 && name.back() == '.')) result += '.';
    return result + extension;
}

std::string pathJoin(const std::string& directory, const std::string& name)
{
    if (name.empty()) return directory;
    // A directory of "./" with "x" gives "x", not "./x".
    if (directory.empty() || directory == "." || directory == "./") return name;
    if (directory.back() == '/') return directory + name;
    return directory + '/' + name;
}

std::string pathJoinIfRelative(const std::string& directory, const std::string& name)
{
    return pathIsAbsolute(name) ? name : pathJoin(directory, name);
}

std::string pathToBackslashes(const std::string& path)
{
    std::string result = path;
    for (char& c : result)
        if (c == '/') c = '\\';
    return result;
}

std::string pathToForwardSlashes(const std::string& path)
{
    std::string result = path;
    for (char& c : result)
        if (c == '\\') c = '/';
    return result;
}

bool pathHasPrefix(const std::string& prefix, const std::string& path)
{
    if (prefix.size() > path.size()) return false;
    for (std::string::size_type i = 0; i < prefix.size(); ++i)
        if (lowerAscii(prefix[i]) != lowerAscii(path[i])) return false;
    return true;
}

bool pathEqualIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && pathHasPrefix(a, b);
}

bool pathIsDirectorySyntax(const std::string& path)
{
    if (path.empty()) return false;
    // Any path ending in "..", such as "x..", counts.
    return path.back() == '/' || path == "." || endsWith(path, "/.") || endsWith(path, "..");
}

std::string libraryFileName(const std::string& name)
{
    // "core" gives "core4.dll".
    return pathAddExtension(name + "4", "dll");
}

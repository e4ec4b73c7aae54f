/*
 * Rewrites a file's path so that a registered directory prefix becomes "$" plus its variable name,
 * using the ordered map to find the single candidate prefix.
 */
#include "driver/suppress/PathVariables.h"

#include "config/files/FileUtils.h"

std::string substitutePathVariable(const U_Filename& file, const std::map<std::string, std::string>& replacements)
{
    if (!file.isSet())
        return std::string();
    return applyPathVariable(nativeSlashes(file.fullPathInternal()), replacements);
}

std::string applyPathVariable(const std::string& name, const std::map<std::string, std::string>& prefixes)
{
    if (name.empty() || prefixes.empty())
        return name;
    // With keys "/a" and "/b" and name "/a/x", upper_bound lands on "/b", one step back gives
    // "/a", which matches.
    auto candidate = prefixes.upper_bound(name);
    if (candidate == prefixes.begin())
        return name;
    --candidate;
    const std::string& prefix = candidate->first;
    if (name.compare(0, prefix.size(), prefix) != 0)
        return name;
    std::string result;
    result.reserve(1 + candidate->second.size() + name.size() - prefix.size());
    result.append(1, '$').append(candidate->second).append(name, prefix.size(), std::string::npos);
    return result;
}

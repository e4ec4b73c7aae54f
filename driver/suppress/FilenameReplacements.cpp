/*
 * Builds the path-to-variable table from option entries, each either NAME=PATH or a bare variable
 * name looked up in the environment, and reads the text after a given position, minus a leading
 * quote, into a QString.
 */
#include "driver/suppress/FilenameReplacements.h"

#include "config/options/C_Options.h"
#include "config/product/EncodingConversions.h"
#include "platform/FileSystem.h"

void parseFilenameReplacement(FilenameReplacements& replacements, const std::string& entry)
{
    const std::string::size_type equals = entry.find('=');
    if (equals != std::string::npos) {
        // The map is keyed by the path, so "ROOT=/work" stores "/work" -> "ROOT".
        replacements[fromProductEncoding(entry.substr(equals + 1))] = fromProductEncoding(entry.substr(0, equals));
        return;
    }
    // Checked after the '=' search: an empty entry has no '=' and would otherwise look up an empty
    // variable name.
    if (entry.empty())
        return;
    const char* value = getEnv(entry);
    if (value != nullptr)
        replacements[fromProductEncoding(value)] = fromProductEncoding(entry);
}

void loadFilenameReplacements(const C_Options& options, FilenameReplacements& replacements)
{
    replacements.clear();
    const std::vector<std::string> entries = options.filenamereplace().values();
    for (const std::string& entry : entries)
        parseFilenameReplacement(replacements, entry);
}

void unquotedValue(const std::string& text, std::string::size_type position, QString& value)
{
    if (position == std::string::npos)
        return;
    // For "K='v'" with position 1, rest is "'v'" and only the leading quote goes, leaving "v'".
    std::string rest = position < text.size() ? text.substr(position + 1) : std::string();
    if (!rest.empty() && (rest[0] == '"' || rest[0] == '\''))
        rest.erase(0, 1);
    const std::string product = toProductEncoding(rest);
    value = QString::fromLocal8Bit(product.data(), static_cast<int>(product.size()));
}

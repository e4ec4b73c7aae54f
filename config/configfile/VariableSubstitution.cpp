/*
 * Rewrites configuration text in one pass. substituteVariables walks the text up to its end, or up
 * to the first newline when asked to, and hands each "$" to substituteOneVariable.
 * substituteOneVariable handles "$$" and otherwise gets the name from parseVariableName and
 * appends the environment value. Backslash escapes go through escapeCharacter. The index is passed
 * by reference, so each helper leaves it just after what it consumed.
 */
#include "config/configfile/VariableSubstitution.h"

#include "platform/FileSystem.h"

#include <cstdio>

namespace {

bool isNameCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

void reportBadSubstitution(const std::string& line)
{
    std::string text = "\nERROR: Badly formed variable substitution:\n\t" + line + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

} // namespace

bool parseVariableName(const std::string& line, std::string::size_type& index, std::string& name)
{
    name.clear();
    // pos is the character just after the "$".
    std::string::size_type pos = index + 1;
    if (pos < line.size() && line[pos] == '{') {
        std::string::size_type close = pos + 1;
        while (close < line.size() && line[close] != '}' && line[close] != '\n') ++close;
        if (close >= line.size() || line[close] != '}') {
            reportBadSubstitution(line);
            // The caller resumes at close, so the text from the "$" up to close is dropped.
            index = close;
            return false;
        }
        name = line.substr(pos + 1, close - pos - 1);
        index = close + 1;
        return true;
    }
    while (pos < line.size() && isNameCharacter(line[pos])) name.push_back(line[pos++]);
    index = pos;
    return true;
}

void substituteOneVariable(const std::string& line, std::string::size_type& index, std::string& out)
{
    // This is checked before parsing, so the second "$" of "$$" is never read as the start of a
    // reference.
    if (index + 1 < line.size() && line[index + 1] == '$') {
        out.push_back('$');
        index += 2;
        return;
    }
    std::string name;
    if (!parseVariableName(line, index, name) || name.empty()) return;
    // An unset variable appends nothing.
    if (const char* value = getEnv(name)) out += value;
}

char escapeCharacter(char c)
{
    switch (c) {
    case 'n': return '\n';
    case 't': return '\t';
    default: return c;
    }
}

void substituteVariables(std::string& line, bool stopAtNewline, bool substitute, bool escapes)
{
    std::string::size_type end = line.size();
    if (stopAtNewline) {
        std::string::size_type newline = line.find('\n');
        if (newline != std::string::npos) end = newline;
    }
    // Nothing at or past `end` is examined: a variable name stops at the
    // newline, and an escape needs its second character before the end.
    std::string result;
    result.reserve(end);
    std::string::size_type i = 0;
    while (i < end) {
        char c = line[i];
        if (c == '$' && substitute) {
            substituteOneVariable(line, i, result);
        } else if (c == '\\' && escapes && i + 1 < end) {
            // For example, "a\tb" with escapes gives a, a tab and b; an unknown escape such as
            // "\q" gives "q".
            result.push_back(escapeCharacter(line[i + 1]));
            i += 2;
        } else {
            result.push_back(c);
            ++i;
        }
    }
    // The swap replaces the whole line, so with stopAtNewline the newline and everything after it
    // are gone.
    line.swap(result);
}

#include "config/options/OptionListings.h"

#include "config/commandline/C_CmdArgs.h"
#include "config/options/C_Options.h"
#include "config/configfile/ConfigSectionTable.h"
#include "config/options/OptionNameTable.h"

#include <cstring>

using StringIterator = std::vector<std::string>::const_iterator;

StringIterator findString(StringIterator first, StringIterator last, const char* text)
{
    if (text == nullptr) return last;
    const std::size_t length = std::strlen(text);
    for (; first != last; ++first)
        if (first->size() == length && first->compare(0, length, text, length) == 0) return first;
    return last;
}

bool findString(StringIterator first, StringIterator last, const char* text, StringIterator& result)
{
    result = findString(first, last, text);
    return result != last;
}

bool containsString(const std::vector<std::string>& values, const char* text)
{
    return findString(values.begin(), values.end(), text) != values.end();
}

bool debugKeywordGiven(const C_Options* options, const char* keyword)
{
    if (options == nullptr || keyword == nullptr) return false;
    return containsString(options->debug().values(), keyword);
}

bool debugKeywordGiven(const U_RefPtr<C_CmdArgs>& cmdArgs, const char* keyword)
{
    return cmdArgs && debugKeywordGiven(cmdArgs->options(), keyword);
}

bool debugKeywordGiven(const char* keyword)
{
    const C_CmdArgs* current = C_CmdArgs::current();
    return current != nullptr && debugKeywordGiven(current->options(), keyword);
}

void printHelpText()
{
    const ConfigString* lines = configHelpLines();
    if (lines == nullptr) return;
    // Never past the end of the section's array, also when every element
    // holds a line.
    for (int i = 0; i < configHelpLineCount && lines[i].has_value(); ++i)
        std::fprintf(stderr, "%s\n", lines[i]->c_str());
    std::fflush(stderr);
}

void printSettings(C_CmdArgs* cmdArgs, std::FILE* out)
{
    if (cmdArgs == nullptr || cmdArgs->options() == nullptr || out == nullptr) return;
    // The selected row, which need not be the command line's own.
    const OptionNameTable table = optionNameTableB(selectedProductRow());
    for (std::uint32_t i = 0; i < table.count; ++i) {
        const C_OptionBase* option = applyOptionEntry(table.entries[i], *cmdArgs->options());
        const std::string text = option->asText();
        const std::string name = option->name();
        std::fprintf(out, "%s%-23s %s\n", "-", name.c_str(), text.c_str());
    }
}

void printSettings(std::FILE* out)
{
    printSettings(C_CmdArgs::current(), out);
}

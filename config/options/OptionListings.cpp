/*
 * Lookups and listings over the option set. An exact string search over string vectors backs the
 * debug-keyword test. The help section of the configuration file is printed to standard error.
 * Table B of a product is written out as a settings listing.
 */
#include "config/options/OptionListings.h"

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

void printSettings(C_Options& options, int productRow, std::FILE* out)
{
    if (out == nullptr) return;
    const OptionNameTable table = optionNameTableB(productRow);
    for (std::uint32_t i = 0; i < table.count; ++i) {
        // The entry's member-function pointer reaches the matching option inside this particular
        // option set.
        const C_OptionBase* option = applyOptionEntry(table.entries[i], options);
        const std::string text = option->asText();
        const std::string name = option->name();
        // The "-" prefix makes each line look like a command-line option. Names longer than 23
        // characters push the value further right rather than being cut.
        std::fprintf(out, "%s%-23s %s\n", "-", name.c_str(), text.c_str());
    }
}

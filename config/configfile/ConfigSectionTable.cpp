/*
 * Defines the process-wide variables that configuration sections fill, and builds one table per
 * product from a layout of sections and value entries. Each table is a function-local static
 * vector built on its first request, so the pointers handed out stay valid for the process. All
 * tables point into the same variables, so sections of one name write the same storage whichever
 * product's table is read. Row lookup maps product rows 0 to 3 onto these tables.
 */
#include "config/configfile/ConfigSectionTable.h"

#include <cstddef>
#include <initializer_list>
#include <vector>

namespace {

// Every settings variable of the configuration files; integers start at 0.
struct ConfigVariables {
    // Texts are optional so that an unset variable can be told apart from an empty line.
    ConfigString help[configHelpLineCount];
    ConfigString characters;
    int internal = 0;
    ConfigString messages[3];
    // Filled by the levels section through a single array entry of 500 elements.
    ConfigString levels[500];
    int development[4] = {};
    int cyclomatic[5] = {};
    int paths[3] = {};
    ConfigString debugging;
    // KVCPP's general section takes only the first five elements; KVC's takes all eight.
    int general[8] = {};
    int comments[2] = {};
    int bathtub[2] = {};
    ConfigString format[2];
};

ConfigVariables& variables()
{
    static ConfigVariables vars;
    return vars;
}

// A section entry carries only kind and name; its pointers stay null and its count zero.
ConfigSectionTable section(const char* name) { return {cekSection, name, nullptr, nullptr, 0}; }
ConfigSectionTable optionsSection() { return {cekOptionsSection, "options", nullptr, nullptr, 0}; }
ConfigSectionTable endOfTable() { return {cekEnd, nullptr, nullptr, nullptr, 0}; }
// Makes one entry that takes `count` consecutive lines, filling first[0] onward through the shared
// array index.
ConfigSectionTable textArray(ConfigString* first, std::int64_t count)
{
    return {cekStringArray, nullptr, first, nullptr, count};
}

// One single-text entry for each of the first `count` elements (all by
// default).
template <std::size_t N>
std::vector<ConfigSectionTable> texts(ConfigString (&variables)[N], std::size_t count = N)
{
    std::vector<ConfigSectionTable> entries;
    // Each element gets its own entry, so the section takes exactly `count` lines; one more line
    // reaches the next section entry and is reported as unexpected.
    for (std::size_t i = 0; i < count && i < N; ++i) entries.push_back({cekString, nullptr, &variables[i], nullptr, 0});
    return entries;
}
std::vector<ConfigSectionTable> texts(ConfigString& variable)
{
    return {{cekString, nullptr, &variable, nullptr, 0}};
}

// One single-number entry for each of the first `count` elements (all by
// default).
template <std::size_t N>
std::vector<ConfigSectionTable> numbers(int (&variables)[N], std::size_t count = N)
{
    std::vector<ConfigSectionTable> entries;
    for (std::size_t i = 0; i < count && i < N; ++i) entries.push_back({cekInteger, nullptr, nullptr, &variables[i], 0});
    return entries;
}
std::vector<ConfigSectionTable> numbers(int& variable)
{
    return {{cekInteger, nullptr, nullptr, &variable, 0}};
}

// A section of a layout: its name and the entries its lines fill, in order.
struct SectionLayout {
    const char* name;
    std::vector<ConfigSectionTable> values;
};

// The table of a layout: each section entry followed by its values, then
// the options section and the end entry.
std::vector<ConfigSectionTable> tableOf(std::initializer_list<SectionLayout> layout)
{
    std::vector<ConfigSectionTable> table;
    for (const SectionLayout& part : layout) {
        table.push_back(section(part.name));
        table.insert(table.end(), part.values.begin(), part.values.end());
    }
    // Every table ends with the options section, so reading stops at that line whenever the file
    // has one.
    table.push_back(optionsSection());
    table.push_back(endOfTable());
    return table;
}

// Layout of KVCPP and KVJ.
const std::vector<ConfigSectionTable>& cppTable()
{
    // The lambda runs once, on the first call, and the vector is never changed afterwards, so its
    // data pointer stays fixed.
    static const std::vector<ConfigSectionTable> table = [] {
        ConfigVariables& v = variables();
        return tableOf({
            {"help", {textArray(v.help, configHelpLineCount)}},
            {"characters", texts(v.characters)},
            {"internal", numbers(v.internal)},
            {"messages", texts(v.messages)},
            {"levels", {textArray(v.levels, 500)}},
            {"development", numbers(v.development)},
            {"cyclomatic", numbers(v.cyclomatic)},
            {"paths", numbers(v.paths)},
            {"debugging", texts(v.debugging)},
            {"general", numbers(v.general, 5)},
            {"comments", numbers(v.comments)},
            {"bathtub", numbers(v.bathtub)},
        });
    }();
    return table;
}

const std::vector<ConfigSectionTable>& cTable()
{
    static const std::vector<ConfigSectionTable> table = [] {
        ConfigVariables& v = variables();
        // Each of format's two values is a one-element array, so each value line goes through the
        // shared index and advanceArray.
        return tableOf({
            {"help", {textArray(v.help, configHelpLineCount)}},
            {"messages", texts(v.messages)},
            {"levels", {textArray(v.levels, 500)}},
            {"development", numbers(v.development)},
            {"cyclomatic", numbers(v.cyclomatic)},
            {"paths", numbers(v.paths)},
            {"general", numbers(v.general)},
            {"comments", numbers(v.comments)},
            {"format", {textArray(&v.format[0], 1), textArray(&v.format[1], 1)}},
        });
    }();
    return table;
}

const std::vector<ConfigSectionTable>& dTable()
{
    // KVD reads only help lines, into the same help variables as the other tables.
    static const std::vector<ConfigSectionTable> table =
        tableOf({{"help", {textArray(variables().help, configHelpLineCount)}}});
    return table;
}

} // namespace

const ConfigSectionTable* configSectionTableKVCPP()
{
    return cppTable().data();
}

const ConfigSectionTable* configSectionTableKVC()
{
    return cTable().data();
}

const ConfigSectionTable* configSectionTableKVD()
{
    return dTable().data();
}

// KVJ reads the same sections as KVCPP, into the same variables.
const ConfigSectionTable* configSectionTableKVJ()
{
    return configSectionTableKVCPP();
}

const ConfigString* configHelpLines()
{
    // Points at configHelpLineCount elements shared by the help section of every table.
    return variables().help;
}

const ConfigSectionTable* configSectionTableForRow(int row)
{
    // Row 3 returns the KVCPP table itself.
    switch (row) {
    case 0: return configSectionTableKVCPP();
    case 1: return configSectionTableKVC();
    case 2: return configSectionTableKVD();
    case 3: return configSectionTableKVJ();
    default: return nullptr;
    }
}

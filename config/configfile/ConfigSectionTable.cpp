#include "config/configfile/ConfigSectionTable.h"

namespace {

// Every settings variable of the configuration files; integers start at 0.
struct ConfigVariables {
    ConfigString help[configHelpLineCount];
    ConfigString characters;
    int internal = 0;
    ConfigString messages[3];
    ConfigString levels[500];
    int development[4] = {};
    int cyclomatic[5] = {};
    int paths[3] = {};
    ConfigString debugging;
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

ConfigSectionTable section(const char* name) { return {cekSection, name, nullptr, nullptr, 0}; }
ConfigSectionTable optionsSection() { return {cekOptionsSection, "options", nullptr, nullptr, 0}; }
ConfigSectionTable endOfTable() { return {cekEnd, nullptr, nullptr, nullptr, 0}; }
ConfigSectionTable text(ConfigString* variable) { return {cekString, nullptr, variable, nullptr, 0}; }
ConfigSectionTable number(int* variable) { return {cekInteger, nullptr, nullptr, variable, 0}; }
ConfigSectionTable textArray(ConfigString* first, std::int64_t count)
{
    return {cekStringArray, nullptr, first, nullptr, count};
}

// Layout of KVCPP and KVJ.
struct CppTable {
    ConfigSectionTable entries[64] = {};
    CppTable()
    {
        ConfigVariables& v = variables();
        int n = 0;
        entries[n++] = section("help");
        entries[n++] = textArray(v.help, configHelpLineCount);
        entries[n++] = section("characters");
        entries[n++] = text(&v.characters);
        entries[n++] = section("internal");
        entries[n++] = number(&v.internal);
        entries[n++] = section("messages");
        for (ConfigString& s : v.messages) entries[n++] = text(&s);
        entries[n++] = section("levels");
        entries[n++] = textArray(v.levels, 500);
        entries[n++] = section("development");
        for (int i = 0; i < 4; ++i) entries[n++] = number(&v.development[i]);
        entries[n++] = section("cyclomatic");
        for (int i = 0; i < 5; ++i) entries[n++] = number(&v.cyclomatic[i]);
        entries[n++] = section("paths");
        for (int i = 0; i < 3; ++i) entries[n++] = number(&v.paths[i]);
        entries[n++] = section("debugging");
        entries[n++] = text(&v.debugging);
        entries[n++] = section("general");
        for (int i = 0; i < 5; ++i) entries[n++] = number(&v.general[i]);
        entries[n++] = section("comments");
        for (int i = 0; i < 2; ++i) entries[n++] = number(&v.comments[i]);
        entries[n++] = section("bathtub");
        for (int i = 0; i < 2; ++i) entries[n++] = number(&v.bathtub[i]);
        entries[n++] = optionsSection();
        entries[n++] = endOfTable();
    }
};

struct CTable {
    ConfigSectionTable entries[64] = {};
    CTable()
    {
        ConfigVariables& v = variables();
        int n = 0;
        entries[n++] = section("help");
        entries[n++] = textArray(v.help, configHelpLineCount);
        entries[n++] = section("messages");
        for (ConfigString& s : v.messages) entries[n++] = text(&s);
        entries[n++] = section("levels");
        entries[n++] = textArray(v.levels, 500);
        entries[n++] = section("development");
        for (int i = 0; i < 4; ++i) entries[n++] = number(&v.development[i]);
        entries[n++] = section("cyclomatic");
        for (int i = 0; i < 5; ++i) entries[n++] = number(&v.cyclomatic[i]);
        entries[n++] = section("paths");
        for (int i = 0; i < 3; ++i) entries[n++] = number(&v.paths[i]);
        entries[n++] = section("general");
        for (int i = 0; i < 8; ++i) entries[n++] = number(&v.general[i]);
        entries[n++] = section("comments");
        for (int i = 0; i < 2; ++i) entries[n++] = number(&v.comments[i]);
        entries[n++] = section("format");
        entries[n++] = textArray(&v.format[0], 1);
        entries[n++] = textArray(&v.format[1], 1);
        entries[n++] = optionsSection();
        entries[n++] = endOfTable();
    }
};

struct DTable {
    ConfigSectionTable entries[8] = {};
    DTable()
    {
        int n = 0;
        entries[n++] = section("help");
        entries[n++] = textArray(variables().help, configHelpLineCount);
        entries[n++] = optionsSection();
        entries[n++] = endOfTable();
    }
};

} // namespace

const ConfigSectionTable* configSectionTableKVCPP()
{
    static CppTable table;
    return table.entries;
}

const ConfigSectionTable* configSectionTableKVC()
{
    static CTable table;
    return table.entries;
}

const ConfigSectionTable* configSectionTableKVD()
{
    static DTable table;
    return table.entries;
}

// KVJ reads the same sections as KVCPP, into the same variables.
const ConfigSectionTable* configSectionTableKVJ()
{
    return configSectionTableKVCPP();
}

const ConfigString* configHelpLines()
{
    return variables().help;
}

const ConfigSectionTable* configSectionTableForRow(int row)
{
    switch (row) {
    case 0: return configSectionTableKVCPP();
    case 1: return configSectionTableKVC();
    case 2: return configSectionTableKVD();
    case 3: return configSectionTableKVJ();
    default: return nullptr;
    }
}

#pragma once
// The section tables of the products' configuration files, and the
// process-wide variables that receive the values of the settings sections.
// A table is a sequence of entries ended by an entry of kind cekEnd; the
// value entries of a section are those that follow its section entry up to
// the next section entry.

#include <cstdint>
#include <optional>
#include <string>

enum ConfigEntryKind {
    cekEnd = -1,
    cekSection = 0,       // a section; `name` is its name
    cekString = 1,        // one text into *strings
    cekInteger = 2,       // one number into *integers
    cekStringArray = 3,   // `count` texts into strings[0..count)
    cekIntegerArray = 4,  // `count` numbers into integers[0..count)
    cekOptionsSection = 5 // the section that ends the configuration part
};

// A text variable holds no string until a line gives it one.
using ConfigString = std::optional<std::string>;

struct ConfigSectionTable {
    int kind;
    const char* name;      // section kinds only
    ConfigString* strings; // text kinds only
    int* integers;         // number kinds only
    std::int64_t count;    // array kinds only, else 0
};

// The tables of the four products, built on first use. KVCPP and KVJ have
// the same layout and share every variable; sections of one name share their
// variables between all tables.
const ConfigSectionTable* configSectionTableKVCPP();
const ConfigSectionTable* configSectionTableKVC();
const ConfigSectionTable* configSectionTableKVD();
const ConfigSectionTable* configSectionTableKVJ();

// The variables of the "help" section: configHelpLineCount elements, each
// empty (no string) until a help line sets it.
constexpr int configHelpLineCount = 1024;
const ConfigString* configHelpLines();

// The section table of the product in `row` of the product table (0 KVCPP,
// 1 KVC, 2 KVD, 3 KVJ); null for any other row.
const ConfigSectionTable* configSectionTableForRow(int row);

#pragma once
// The products' option-name tables. Table A of a product holds every name
// that reaches an option on its command line (long names, abbreviations,
// aliases); table B the long names of the options its settings listing
// shows. Entries are sorted in ascending byte order of their names and the
// names are unique within a table.

#include <cstdint>

class C_OptionBase;
class C_Options;

struct OptionNameEntry {
    // Lower-case ASCII letters, digits and "+".
    const char* name;
    // The C_Options::<id>Base accessor of the option the name reaches.
    C_OptionBase* (C_Options::*accessor)();
};

struct OptionNameTable {
    const OptionNameEntry* entries;
    std::uint32_t count;
};

// Table A and table B of a product row (0 KVCPP, 1 KVC, 2 KVD, 3 KVJ); an
// empty table (null entries, count 0) for any other row. Built once, before
// first use, and never changed.
OptionNameTable optionNameTableA(int row);
OptionNameTable optionNameTableB(int row);

// The option that an entry reaches in the given option set.
C_OptionBase* applyOptionEntry(const OptionNameEntry& entry, C_Options& options);

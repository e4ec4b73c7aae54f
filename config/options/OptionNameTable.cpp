/*
 * Builds each product's sorted option-name tables once, on first use, from the entries of
 * OptionList.def. The Tables constructor distributes every row over the products whose bits it
 * carries. Table A gets the long name plus every further name; table B gets only the long names of
 * listed rows. Both tables are then sorted. optionNameTableA and optionNameTableB hand out
 * pointer-and-count views into those vectors, and applyOptionEntry calls an entry's accessor on a
 * given option set.
 */
#include "config/options/OptionNameTable.h"

#include "config/options/C_Options.h"
#include "config/product/C_Product.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <sstream>
#include <string>
#include <vector>

namespace {
// Product bits, by row of the product table.
constexpr unsigned kProductsCPP = 1u << 0;
// Bit n stands for product row n, which matches the (1u << product) test in the Tables
// constructor.
constexpr unsigned kProductsC = 1u << 1;
constexpr unsigned kProductsD = 1u << 2;
constexpr unsigned kProductsJ = 1u << 3;
constexpr unsigned kProductsCPPC = kProductsCPP | kProductsC;
constexpr unsigned kProductsALL = kProductsCPP | kProductsC | kProductsD | kProductsJ;
constexpr bool kListingLISTED = true;
constexpr bool kListingUNLISTED = false;

struct OptionRow {
    const char* name;
    C_OptionBase* (C_Options::*accessor)();
    unsigned products;
    bool listed;
    const char* furtherNames;
};

// Each entry of the included list becomes one row. Token pasting turns products into
// kProducts<products> and listing into kListing<listing>, so only the suffixes defined above
// compile. It also turns id into the accessor C_Options::<id>Base.
const OptionRow kRows[] = {
#define SEDIMARK_OPTION_ENTRY(kind, id, name, def, products, listing, names) \
    {name, &C_Options::id##Base, kProducts##products, kListing##listing, names},
#include "config/options/OptionList.def"
};

struct Tables {
    // A deque keeps references to its existing elements valid on push_back. That keeps the c_str
    // pointers stored in the entries valid, whereas a vector could reallocate and leave them
    // dangling.
    std::deque<std::string> names; // storage of the further names
    std::vector<OptionNameEntry> a[productCount];
    std::vector<OptionNameEntry> b[productCount];

    Tables()
    {
        for (const OptionRow& row : kRows) {
            std::vector<const char*> rowNames{row.name};
            // Further names are separated by white space, and each one becomes its own table-A
            // entry.
            std::istringstream further(row.furtherNames);
            for (std::string name; further >> name;) {
                names.push_back(name);
                rowNames.push_back(names.back().c_str());
            }
            for (int product = 0; product < productCount; ++product) {
                if ((row.products & (1u << product)) == 0) continue;
                for (const char* name : rowNames)
                    a[product].push_back(OptionNameEntry{name, row.accessor});
                // Only the long name goes into table B, so abbreviations and aliases never appear
                // in the settings listing.
                if (row.listed) b[product].push_back(OptionNameEntry{row.name, row.accessor});
            }
        }
        // Ascending byte order (strcmp compares as unsigned char).
        auto byName = [](const OptionNameEntry& x, const OptionNameEntry& y) { return std::strcmp(x.name, y.name) < 0; };
        for (int product = 0; product < productCount; ++product) {
            std::sort(a[product].begin(), a[product].end(), byName);
            std::sort(b[product].begin(), b[product].end(), byName);
        }
    }
};

const Tables& tables()
{
    // The function-local static is built on the first call to either table function; C++11 makes
    // that initialization thread-safe. Because the vectors never change afterwards, the views
    // handed out stay valid for the rest of the program.
    static const Tables instance;
    return instance;
}

OptionNameTable tableOf(const std::vector<OptionNameEntry>& entries)
{
    return OptionNameTable{entries.data(), static_cast<std::uint32_t>(entries.size())};
}
} // namespace

OptionNameTable optionNameTableA(int row)
{
    // Any row outside 0 to productCount-1 gets an empty view instead of an out-of-range index.
    if (row < 0 || row >= productCount) return OptionNameTable{nullptr, 0};
    return tableOf(tables().a[row]);
}

OptionNameTable optionNameTableB(int row)
{
    if (row < 0 || row >= productCount) return OptionNameTable{nullptr, 0};
    return tableOf(tables().b[row]);
}

C_OptionBase* applyOptionEntry(const OptionNameEntry& entry, C_Options& options)
{
    return (options.*entry.accessor)();
}

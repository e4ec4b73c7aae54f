// The option set and the products' option-name tables: counts, order,
// defaults, copies, and the listings built on them.

#include "options_support.h"

#include "config/configfile/ConfigFile.h"
#include "config/configfile/ConfigSectionTable.h"
#include "config/options/OptionListings.h"
#include "config/options/OptionNameTable.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <set>

using namespace options_test;

namespace {

// The long names in member order, straight from the option list.
std::vector<std::string> memberNames()
{
    // Each entry of the option list expands to its long-name literal, so the vector holds the
    // names in the list's order, which is also the order of the option members.
    return {
#define SEDIMARK_OPTION_ENTRY(kind, id, name, def, products, listing, names) name,
#include "config/options/OptionList.def"
    };
}

// Expected sizes for one product row: the entry counts of tables A and B, and how many distinct
// options the names of table A reach.
struct ProductCounts {
    int row;
    std::uint32_t tableA;
    std::uint32_t tableB;
    std::size_t namedOptions;
};

// Table A has more entries than options because several names reach the same option; for row 1,
// 166 names reach 89 options, and table B's 74 entries are drawn from those.
const ProductCounts kCounts[] = {{0, 234, 85, 124}, {1, 166, 74, 89}, {2, 103, 41, 55}, {3, 107, 44, 58}};

// Long name of the option an entry reaches.
std::string reached(C_Options& options, const OptionNameEntry& entry)
{
    // Every row's entries are resolved against the one option set given, so only the reached
    // option's long name is compared, not its value.
    return applyOptionEntry(entry, options)->name();
}

TEST(OptionSet, HasAllOptionsInAscendingByteOrder)
{
    const std::vector<std::string> names = memberNames();
    EXPECT_EQ(names.size(), 149u);
    EXPECT_EQ(static_cast<int>(names.size()), C_Options::optionCount);
    // The comparison is strcmp byte order, not locale order, and the strict less-than also rules
    // out duplicate names.
    for (std::size_t i = 1; i < names.size(); ++i)
        EXPECT_LT(std::strcmp(names[i - 1].c_str(), names[i].c_str()), 0) << names[i];
    EXPECT_EQ(names.front(), "align");
    EXPECT_EQ(names.back(), "xnamelength");
}

TEST(OptionNameTables, CountsMatchTheProducts)
{
    // The environment must exist before the command line is built, so that its construction reads
    // the product encoding from the temporary directory.
    ProductEnvironment environment;
    U_RefPtr<C_CmdArgs> cmdArgs(new C_CmdArgs("KVCPP"));
    C_Options& options = *cmdArgs->options();
    std::set<std::string> namedAnywhere;
    // Maps each long name to the names of table A that reach it; the first row listing an option
    // fixes the set and later rows must match it.
    std::map<std::string, std::set<std::string>> namesOfOption; // the same in every product
    for (const ProductCounts& counts : kCounts) {
        const OptionNameTable a = optionNameTableA(counts.row);
        const OptionNameTable b = optionNameTableB(counts.row);
        EXPECT_EQ(a.count, counts.tableA) << counts.row;
        EXPECT_EQ(b.count, counts.tableB) << counts.row;

        std::set<std::string> optionsOfA;
        std::map<std::string, std::set<std::string>> names;
        for (std::uint32_t i = 0; i < a.count; ++i) {
            if (i > 0) {
                // Within a row, the names of table A are strictly ascending by byte, so no name
                // appears twice.
                EXPECT_LT(std::strcmp(a.entries[i - 1].name, a.entries[i].name), 0) << a.entries[i].name;
            }
            for (const char* p = a.entries[i].name; *p; ++p)
                EXPECT_TRUE((*p >= 'a' && *p <= 'z') || (*p >= '0' && *p <= '9') || *p == '+') << a.entries[i].name;
            const std::string option = reached(options, a.entries[i]);
            optionsOfA.insert(option);
            names[option].insert(a.entries[i].name);
        }
        // The distinct options reached must equal namedOptions, e.g. 234 names giving 124 options
        // for row 0.
        EXPECT_EQ(optionsOfA.size(), counts.namedOptions) << counts.row;
        for (const auto& entry : names) {
            // Every option reached is also reachable by its own long name in table A.
            EXPECT_TRUE(entry.second.count(entry.first)) << "long name in table A: " << entry.first;
            // emplace leaves an existing entry in place and returns it, so the comparison below
            // checks this row's set against the one from the earliest row.
            auto known = namesOfOption.emplace(entry.first, entry.second);
            EXPECT_EQ(known.first->second, entry.second) << entry.first;
            namedAnywhere.insert(entry.first);
        }
        for (std::uint32_t i = 0; i < b.count; ++i) {
            if (i > 0) {
                EXPECT_LT(std::strcmp(b.entries[i - 1].name, b.entries[i].name), 0) << b.entries[i].name;
            }
            // Each entry of table B is a long name that reaches its own option, and that option
            // must be one table A of the same row names.
            EXPECT_EQ(reached(options, b.entries[i]), b.entries[i].name);
            EXPECT_TRUE(optionsOfA.count(b.entries[i].name)) << b.entries[i].name;
        }
    }
    // The union over the four rows covers all 149 options, though no single row reaches more than
    // 124.
    EXPECT_EQ(namedAnywhere.size(), 149u);
    // Rows outside 0 to 3 give an empty table: a count of 0, and null entries.
    EXPECT_EQ(optionNameTableA(4).count, 0u);
    EXPECT_EQ(optionNameTableB(-1).entries, nullptr);
}

TEST(OptionSet, NewSetHoldsTheDefaults)
{
    ProductEnvironment environment;
    U_RefPtr<C_CmdArgs> cmdArgs(new C_CmdArgs("KVC"));
    C_Options& o = *cmdArgs->options();
    EXPECT_EQ(o.tabstop().value(), 8);
    EXPECT_EQ(o.namelength().value(), 31);
    EXPECT_EQ(o.heap().value(), 512);
    EXPECT_EQ(o.maxrecursivetemplatenestingdepth().value(), 200);
    EXPECT_EQ(o.pphversion().value(), 1);
    EXPECT_EQ(o.xnamelength().value(), 6);
    EXPECT_EQ(o.style().value(), "exdented");
    EXPECT_TRUE(o.expandfilenames().value());
    EXPECT_TRUE(o.showalias().value());
    EXPECT_TRUE(o.nogen().value());
    EXPECT_FALSE(o.version().value());
    // Long names can differ from the members' names: kpr is "k+r", cpp03auto is "c++03auto".
    EXPECT_EQ(o.kpr().name(), "k+r");
    EXPECT_EQ(o.cpp03auto().name(), "c++03auto");
    // Options point back to the command line that owns their set.
    EXPECT_EQ(o.forgetall().owner(), cmdArgs.get());
    // A fresh set has no option marked as given.
    for (const std::string& name : memberNames()) {
        C_OptionBase* option = optionByName(o, name);
        EXPECT_EQ(option->name(), name);
        EXPECT_FALSE(option->given()) << name;
    }
    EXPECT_TRUE(o.debug().empty());
    EXPECT_TRUE(o.nomsg().empty());
    EXPECT_TRUE(o.quiet().empty());
}

TEST(OptionSet, CopyHasTheSameValuesAndIsIndependent)
{
    ProductEnvironment environment;
    U_RefPtr<C_CmdArgs> cmdArgs(new C_CmdArgs("KVCPP"));
    // The words mix abbreviated names, such as "-tab" for tabstop, with their values; no orphan
    // handler is passed.
    std::istringstream stream(asLines({"-tab", "3", "-nomsg", "1-4", "-i", "inc", "-ident", "x", "-ef-"}));
    cmdArgs->parseStream(stream, nullptr);
    C_Options copy(*cmdArgs->options());
    for (const std::string& name : memberNames()) {
        EXPECT_EQ(optionByName(copy, name)->asText(), optionByName(*cmdArgs->options(), name)->asText()) << name;
        EXPECT_EQ(optionByName(copy, name)->given(), optionByName(*cmdArgs->options(), name)->given()) << name;
    }
    // The copy has no owner: the pointer back to the command line is not carried over.
    EXPECT_EQ(copy.forgetall().owner(), nullptr);
    // Forgetting on the original leaves the copy untouched, with 3 still given; forgetting on the
    // copy brings back the default 8.
    cmdArgs->options()->tabstop().forget();
    EXPECT_EQ(copy.tabstop().value(), 3);
    EXPECT_TRUE(copy.tabstop().given());
    copy.tabstop().forget();
    EXPECT_EQ(copy.tabstop().value(), 8);
}

// ---- the settings listing

std::string readAll(std::FILE* file)
{
    // printSettings leaves the position at the end of the file, so the file is rewound and read in
    // 512-byte chunks until fread returns 0.
    std::rewind(file);
    std::string text;
    char buffer[512];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, n);
    return text;
}

TEST(Listings, SettingsListWalksTableBOfTheSelectedRow)
{
    ProductEnvironment environment;
    U_RefPtr<C_CmdArgs> cmdArgs(new C_CmdArgs("KVD"));
    std::istringstream stream(asLines({"-tab", "3", "-debug", "A", "-debug", "B", "-o", "1-3,5"}));
    cmdArgs->parseStream(stream, nullptr);
    // Making this "KVD" command line current selects row 2, as the 41 lines and table B of row 2
    // below show.
    cmdArgs->makeCurrent();
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    printSettings(cmdArgs.get(), file);
    const std::string text = readAll(file);
    std::fclose(file);

    std::vector<std::string> lines;
    std::istringstream split(text);
    for (std::string line; std::getline(split, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 41u);
    const OptionNameTable b = optionNameTableB(2);
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].substr(1, std::strlen(b.entries[i].name)), b.entries[i].name);
    const auto has = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    // The name is padded to 23 characters and followed by a blank, so "tabstop", with 7
    // characters, is followed by 17 blanks before its value.
    EXPECT_TRUE(has("-tabstop                 3"));
    // The ranges "1-3,5" given to "-o" are listed under "only", separated by a blank.
    EXPECT_TRUE(has("-only                    1-3 5"));
    // An unset switch shows as "- (off)", a set one as "+ (on)".
    EXPECT_TRUE(has("-hdrsuppress             - (off)"));
    // Names of 23 characters or more are written whole, then one blank.
    EXPECT_TRUE(has("-crossmoduleanalysisfile "));
    // An option with an empty value leaves only the padding after its name.
    EXPECT_TRUE(has("-suppresslvl             "));
    // Options that no table B lists are not shown.
    EXPECT_FALSE(has("-debug                   A, B, "));
    // expandfilenames is not in table B of row 2, so it is not listed.
    EXPECT_EQ(text.find("-expandfilenames"), std::string::npos);
}

TEST(Listings, SettingsUseTheSelectedRowNotTheCommandLines)
{
    ProductEnvironment environment;
    U_RefPtr<C_CmdArgs> kvd(new C_CmdArgs("KVD"));
    U_RefPtr<C_CmdArgs> kvcpp(new C_CmdArgs("KVCPP"));
    kvcpp->makeCurrent();
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    printSettings(kvd.get(), file);
    const std::string text = readAll(file);
    std::fclose(file);
    // The current "KVCPP" line selects row 0, so the listing for kvd has 85 lines, the size of row
    // 0's table B.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 85);
    EXPECT_NE(text.find("-showalias               + (on)\n"), std::string::npos);
    // Later tests expect no current command line.
    C_CmdArgs::resetCurrent();
}

TEST(Listings, HelpTextStopsAtTheFirstEmptyElementAndAtTheEnd)
{
    ProductEnvironment environment;
    const ConfigSectionTable* table = configSectionTableKVCPP();
    const ConfigSectionTable* entry = nullptr;
    std::string line = "#help\n";
    // A "#help" line starts the help section; processConfigLine updates entry, and the lines after
    // it fill the help elements.
    processConfigLine(table, entry, false, line);
    for (int i = 0; i < 3; ++i) {
        line = "line " + std::to_string(i) + "\n";
        processConfigLine(table, entry, false, line);
    }
    ::testing::internal::CaptureStderr();
    printHelpText();
    // Only the three elements that were set are written, to stderr; printing stops at the first
    // empty element.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "line 0\nline 1\nline 2\n");
    // Every one of the 1024 elements set: all are written, nothing beyond.
    line = "#help\n";
    processConfigLine(table, entry, false, line);
    // A second "#help" starts again at element 0: all elements are replaced, and no earlier "line"
    // text remains in the output.
    for (int i = 0; i < configHelpLineCount; ++i) {
        line = "h" + std::to_string(i) + "\n";
        processConfigLine(table, entry, false, line);
    }
    ::testing::internal::CaptureStderr();
    printHelpText();
    const std::string text = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), configHelpLineCount);
    EXPECT_EQ(text.substr(text.size() - 6), "h1023\n");
}

// ---- debug keywords

TEST(DebugKeywords, MatchExactly)
{
    ProductEnvironment environment;
    U_RefPtr<C_CmdArgs> cmdArgs(new C_CmdArgs("KVCPP"));
    // The one-argument form consults the current command line, and there is none yet.
    EXPECT_FALSE(debugKeywordGiven("noVirtualMemoryLimit")); // no current command line
    // "-deb" also reaches debug, so both keywords are recorded.
    std::istringstream stream(asLines({"-debug", "noVirtualMemoryLimit", "-deb", "always-first"}));
    cmdArgs->parseStream(stream, nullptr);
    const C_Options* options = cmdArgs->options();
    EXPECT_TRUE(debugKeywordGiven(options, "noVirtualMemoryLimit"));
    EXPECT_TRUE(debugKeywordGiven(options, "always-first"));
    // Matching is exact and case-sensitive: a different case, a prefix or a longer word is not a
    // match.
    EXPECT_FALSE(debugKeywordGiven(options, "NoVirtualMemoryLimit"));
    EXPECT_FALSE(debugKeywordGiven(options, "noVirtualMemory"));
    EXPECT_FALSE(debugKeywordGiven(options, "always-first-x"));
    // A null keyword or null options give false instead of a match.
    EXPECT_FALSE(debugKeywordGiven(options, nullptr));
    EXPECT_FALSE(debugKeywordGiven(static_cast<const C_Options*>(nullptr), "always-first"));
    EXPECT_TRUE(debugKeywordGiven(cmdArgs, "always-first"));
    cmdArgs->makeCurrent();
    // Once the command line is current, the one-argument form finds its keywords, and after the
    // reset it finds none again.
    EXPECT_TRUE(debugKeywordGiven("always-first"));
    C_CmdArgs::resetCurrent();
    EXPECT_FALSE(debugKeywordGiven("always-first"));
}

} // namespace

// The product table, the current product, the product's environment and
// the INI reader behind the installation language.

#include "config/commandline/C_CmdArgs.h"
#include "config/commandline/CommandLineOperations.h"
#include "config/errors/ConfigurationErrors.h"
#include "config/options/C_Options.h"
#include "config/product/C_Product.h"
#include "config/product/ProductEnvironment.h"
#include "config/product/SelectedProductRow.h"
#include "config/files/TempDirectory.h"
#include "core/U_Exception.h"
#include "encenv_test_support.h"
#include "platform/IniFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace encenv_test;

// Words match rows ignoring case, "KVCP+" and "KVC++" also select row 0, and only whole words
// count: "KVCP", "KV" and "KVCPPX" find no row, nor do the empty word and a null pointer.
TEST(EncenvProductTable, WordsSelectRows)
{
    CleanProductState state;
    const struct {
        const char* word;
        int row;
    } cases[] = {
        {"kvcpp", 0}, {"KvCpP", 0}, {"KVCP+", 0}, {"KVC++", 0}, {"KVC", 1}, {"kvd", 2}, {"KVJ", 3},
        {"KVCP", -1}, {"KVCPPX", -1}, {"", -1},  {"KVCPPXXXXXXXXX", -1},  {"KV", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(findProduct(c.word), c.row) << c.word;
    EXPECT_EQ(findProduct(nullptr), -1);

    // Each row holds its product's variable names, and the row at index productCount has a null
    // name, ending the table.
    const ProductTableRow* table = productTable();
    EXPECT_STREQ(table[1].binVariable, "KVCBIN");
    EXPECT_STREQ(table[3].tempFilesVariable, "KVJTEMPFILES");
    EXPECT_EQ(table[productCount].name, nullptr);
}

// Building a known C_Product makes it current; an unknown word, a null word or a copy leaves the
// current product as it was.
TEST(EncenvProductTable, KnownProductsBecomeCurrentAndCopiesDoNot)
{
    CleanProductState state;
    EXPECT_EQ(currentProduct(), nullptr);
    EXPECT_EQ(productName(), "");

    C_Product unknown("nothing");
    EXPECT_FALSE(unknown.known());
    EXPECT_EQ(currentProduct(), nullptr);
    EXPECT_EQ(productName(unknown), "");

    C_Product cpp("KVCP+");
    ASSERT_NE(currentProduct(), nullptr);
    // word() keeps the spelling that was given, while productName() gives the table's name for
    // that row.
    EXPECT_EQ(currentProduct()->word(), "KVCP+");
    EXPECT_EQ(productName(), "KVCPP");
    EXPECT_EQ(productLowerName(), "kvcpp");
    EXPECT_EQ(productBinVariable(cpp), "KVCPPBIN");
    EXPECT_EQ(productHelpFilesVariable(cpp), "KVCPPHELPFILES");

    // The latest known product built wins: KVC replaces KVCPP as current.
    C_Product c("kvc");
    EXPECT_EQ(productName(), "KVC");
    const C_Product copy(cpp);  // copying leaves the current product alone
    EXPECT_EQ(productName(), "KVC");
    EXPECT_EQ(copy.row(), 0);

    C_Product none(nullptr);
    EXPECT_EQ(none.word(), "");
    EXPECT_EQ(none.row(), -1);
    EXPECT_EQ(productName(), "KVC");

    // selectProduct reports whether the word was found; a failed call sets the selected row to -1
    // instead of keeping row 3.
    EXPECT_TRUE(selectProduct("kvj"));
    EXPECT_EQ(selectedProductRow(), 3);
    EXPECT_FALSE(selectProduct("xyz"));
    EXPECT_EQ(selectedProductRow(), -1);
}

// An unset bin variable raises C_ConfigurationException with exactly this text, backslashes in the
// value become slashes, and an empty value is returned as is rather than reported.
TEST(EncenvProductEnvironment, BinDirectory)
{
    CleanProductState state;
    const C_Product cpp("KVCPP");
    try {
        productBinDir(cpp);
        FAIL() << "no error for an unset bin variable";
    } catch (const C_ConfigurationException& error) {
        EXPECT_STREQ(error.what(), "\nERROR: KVCPPBIN environment variable not found\n");
    }
    state.env.set("KVCPPBIN", "C:\\kv\\bin");
    EXPECT_EQ(productBinDir(cpp), "C:/kv/bin");
    // Without an argument the current product is used, here cpp, built just above.
    EXPECT_EQ(productBinDir(), "C:/kv/bin");
    state.env.set("KVCPPBIN", "");
    EXPECT_EQ(productBinDir(cpp), "");
}

// findTempDir tries the product's variable first, then TMP, then TMPDIR, each only when it names a
// usable directory, else "/tmp"; for example TMP missing and TMPDIR naming "other" gives "other".
TEST(EncenvProductEnvironment, TemporaryDirectory)
{
    CleanProductState state;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string usable = dir.path().toStdString();
    const std::string missing = usable + "/missing";
    state.env.set("KVCPPBIN", usable);  // the product encoding is read from there
    const C_Product cpp("KVCPP");

    // TMP when usable, else TMPDIR when usable, else the last resort "/tmp".
    const std::string other = usable + "/other";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(other)));
    struct Case {
        const char* tmp;     // null: unset
        const char* tmpdir;  // null: unset
        std::string found;
    } cases[] = {
        {usable.c_str(), nullptr, usable},
        {missing.c_str(), nullptr, "/tmp"},
        {nullptr, nullptr, "/tmp"},
        {nullptr, other.c_str(), other},
        {usable.c_str(), other.c_str(), usable},
        {missing.c_str(), other.c_str(), other},
        {missing.c_str(), missing.c_str(), "/tmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("TMP=") + (c.tmp ? c.tmp : "(unset)") + " TMPDIR=" + (c.tmpdir ? c.tmpdir : "(unset)"));
        // Both variables are set or unset in each case, so no case inherits the previous case's
        // values.
        c.tmp ? state.env.set("TMP", c.tmp) : state.env.unset("TMP");
        c.tmpdir ? state.env.set("TMPDIR", c.tmpdir) : state.env.unset("TMPDIR");
        EXPECT_EQ(findTempDir(cpp), c.found);
    }
    state.env.unset("TMP");
    state.env.unset("TMPDIR");
    EXPECT_EQ(findTempDir(), "/tmp");

    // The product's own variable wins, and must name a usable directory
    // even when TMP would do.
    state.env.set("KVCPPTEMPFILES", usable);
    EXPECT_EQ(findTempDir(cpp), usable);
    state.env.set("KVCPPTEMPFILES", missing);
    state.env.set("TMP", usable);
    try {
        findTempDir(cpp);
        FAIL() << "no error for a missing KVCPPTEMPFILES directory";
    } catch (const U_UserException& error) {
        EXPECT_EQ(std::string(error.what()), "Error finding temporary directory:\n"
                                             "\tTried directory from environment variable KVCPPTEMPFILES: "
                                                 + missing + "\n");
    }
    // Probing leaves no file behind.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

// rcFilePath searches each directory of the semicolon-separated KVCPPRCPATH in order, then the
// working directory, then HOME, taking the first .kvcpprc that is a file, and gives "" when none
// is found.
TEST(EncenvProductEnvironment, RcFileSearchOrder)
{
    CleanProductState state;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string root = dir.path().toStdString();
    const QString oldCwd = QDir::currentPath();
    QDir base(dir.path());
    // isdir/.kvcpprc is made a directory so that the search must pass over it.
    for (const char* sub : {"one", "two", "cwd", "home", "isdir", "isdir/.kvcpprc"}) ASSERT_TRUE(base.mkpath(sub));
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(root + "/cwd")));
    const C_Product cpp("KVCPP");

    EXPECT_EQ(rcFilePath(cpp), "");
    writeFile(root + "/home/.kvcpprc", "");
    state.env.set("HOME", root + "/home");
    EXPECT_EQ(rcFilePath(cpp), root + "/home/.kvcpprc");
    writeFile(root + "/cwd/.kvcpprc", "");
    // The working directory's file comes back in the form pathCurrentDirectory gives, while HOME's
    // file keeps the path as set in HOME.
    EXPECT_EQ(rcFilePath(cpp), pathCurrentDirectory() + "/.kvcpprc");
    writeFile(root + "/two/.kvcpprc", "");
    state.env.set("KVCPPRCPATH", root + "/isdir;" + root + "/one;" + root + "/two");
    EXPECT_EQ(rcFilePath(cpp), root + "/two/.kvcpprc");  // a directory named .kvcpprc is skipped
    writeFile(root + "/one/.kvcpprc", "");
    EXPECT_EQ(rcFilePath(cpp), root + "/one/.kvcpprc");  // the first listed
    // Only .kvcpprc files exist here, so KVJ, whose file is named differently, finds none.
    EXPECT_EQ(rcFilePath(C_Product("KVJ")), "");         // other products' files are named differently

    ASSERT_TRUE(QDir::setCurrent(oldCwd));
}

// The output path is "." by default, then KVCPPOUTPATH with backslashes turned to slashes, then
// the option when its value is non-empty; an empty option value counts as not given.
TEST(EncenvProductEnvironment, OutputPath)
{
    CleanProductState state;
    QTemporaryDir bin;
    state.env.set("KVCPPBIN", bin.path().toStdString());
    C_CmdArgs commandLine("KVCPP");
    EXPECT_EQ(outputPath(&commandLine), ".");
    state.env.set("KVCPPOUTPATH", "out\\dir");
    EXPECT_EQ(outputPath(&commandLine), "out/dir");
    commandLine.options()->outputpath().setValue("given");
    EXPECT_EQ(outputPath(&commandLine), "given");
    commandLine.options()->outputpath().setValue("");
    EXPECT_EQ(outputPath(&commandLine), "out/dir");
}

// Section names and keys match ignoring case, spaces inside the brackets and around the line are
// ignored, and values are trimmed and stripped of the CR of a CRLF line end; the first match wins,
// an empty value is returned as "", and anything missing gives the default.
TEST(EncenvIniFile, SectionsAndKeysIgnoreCaseValuesAreTrimmed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.path().toStdString() + "/KVCPP.ini";
    writeFile(path,
              "; comment\r\n"
              "ODL_LANG=outside\r\n"
              "[Other]\r\n"
              "ODL_LANG=other\r\n"
              "  [ japanese ]  \r\n"
              "  odl_lang  =   ja_JP.SJIS  \r\n"
              "ODL_LANG=second\r\n"
              "Empty=\r\n"
              "[JAPANESE]\r\n"
              "late=value\n");
    const struct {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"Japanese", "ODL_LANG", "ja_JP.SJIS"}, // first match, trimmed, CR removed
        {"JAPANESE", "Odl_Lang", "ja_JP.SJIS"},
        {"Other", "odl_lang", "other"},
        {"Japanese", "Empty", ""},
        {"Japanese", "late", "value"},          // a repeated section is searched too
        {"Japanese", "missing", "dflt"},
        {"Missing", "ODL_LANG", "dflt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readIniString(path, c.section, c.key, "dflt"), c.expected) << c.section << "/" << c.key;
    // A file that does not exist gives the default rather than an error.
    EXPECT_EQ(readIniString(path + ".none", "Japanese", "ODL_LANG", "dflt"), "dflt");
}

// The installation language and the product encoding derived from it.

#include "config/commandline/C_CmdArgs.h"
#include "config/commandline/CommandLineOperations.h"
#include "config/options/C_Options.h"
#include "config/product/C_Product.h"
#include "config/product/InstallationLanguage.h"
#include "encenv_test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

using namespace encenv_test;

TEST(EncenvLanguage, LocaleNamesMapToEncodings)
{
    const struct {
        const char* name;
        EncodingKind kind;
    } cases[] = {
        {"ja", eceEUC},          {"ja_JP", eceEUC},          {"ja_JP.EUC", eceEUC},    {"ja_JP.sdeckanji", eceEUC},
        {"japanese.euc", eceEUC}, {"ja_JP.eucJP", eceEUC},   {"ja_JP.euc", eceEUC},    {"de_DE.EUC", eceEUC},
        {"Ja_JP", eceSJIS},      {"ja_JP.SJIS", eceSJIS},    {"japanese", eceSJIS},    {"japanese.sjis", eceSJIS},
        {"ja_JP.UTF-8", eceUTF}, {"ja_JP.utf8", eceUTF},     {"ja_JP.UTF8", eceUTF},   {"JA_JP.Utf-8", eceUTF},
        {"EUC-JP", eceEUC},      {"Shift_JIS", eceSJIS},     {"UTF-8", eceUTF},
        {"JA_JP", eceNone},      {"default", eceNone},       {"en_US.UTF-8", eceNone}, {"C", eceNone},
        {"shift_jis", eceNone},  {"", eceNone},
    };
    // Both passes expect the same kinds, so a first lookup of a name must not change what a later
    // lookup of it returns.
    for (int pass = 0; pass < 2; ++pass)  // the second pass reads the names back from the table
        for (const auto& c : cases) EXPECT_EQ(localeEncoding(c.name), c.kind) << c.name;
    // A ".euc" suffix gives the codec name "EUC-JP" whatever the language part says, while a name
    // that maps to no encoding comes back unchanged as its own codec name.
    EXPECT_EQ(codecNameOfLocale("xx_YY.euc"), "EUC-JP");
    EXPECT_EQ(codecNameOfLocale("Fr_fr"), "Fr_fr");
}

namespace {
// Each test gets a fresh temporary bin directory, named by KVCPPBIN before any C_Product is built,
// and writeIni puts KVCPP.ini there; tests that rewrite the file mid-test set NO_LANG_CACHE so
// that the rewrite is read.
class EncenvLanguageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_bin.isValid());
        m_state.env.set("KVCPPBIN", m_bin.path().toStdString());
    }
    void writeIni(const std::string& text) { writeFile(m_bin.path().toStdString() + "/KVCPP.ini", text); }

    CleanProductState m_state;
    QTemporaryDir m_bin;
};
} // namespace

// With no INI file and no LANG the language is "default" and the product encoding is eceNone, yet
// the translation encoding is eceUTF rather than none.
TEST_F(EncenvLanguageTest, DefaultWithoutIniOrLang)
{
    const C_Product cpp("kvcpp");
    EXPECT_EQ(installationLanguage(cpp), "default");
    EXPECT_EQ(productEncoding(cpp), eceNone);
    EXPECT_EQ(productEncoding(), eceNone);
    EXPECT_EQ(productTranslationEncoding(), eceUTF);
}

// The INI value wins over LANG: the file says ja_JP.SJIS and LANG says ja_JP.UTF-8, so the product
// encoding is eceSJIS and the translation encoding eceEUC.
TEST_F(EncenvLanguageTest, IniFileOverLangAndCachedOnce)
{
    writeIni("[Japanese]\nODL_LANG = ja_JP.SJIS\n");
    m_state.env.set("LANG", "ja_JP.UTF-8");
    const C_Product cpp("KVCPP");
    EXPECT_EQ(installationLanguage(cpp), "ja_JP.SJIS");
    EXPECT_EQ(productEncoding(), eceSJIS);
    EXPECT_EQ(productTranslationEncoding(), eceEUC);
    // Computed once per process: a changed file does not count.
    writeIni("[Japanese]\nODL_LANG=ja_JP.eucJP\n");
    EXPECT_EQ(installationLanguage(cpp), "ja_JP.SJIS");
}

// An ODL_LANG key with an empty value counts as absent, so LANG decides; the cached result then
// ignores a later LANG of ja_JP.SJIS.
TEST_F(EncenvLanguageTest, EmptyIniValueFallsBackToLang)
{
    writeIni("[Japanese]\nODL_LANG=\n");
    m_state.env.set("LANG", "ja_JP.utf8");
    const C_Product cpp("KVCPP");
    EXPECT_EQ(installationLanguage(cpp), "ja_JP.utf8");
    EXPECT_EQ(productEncoding(cpp), eceUTF);
    // Without NO_LANG_CACHE a change of LANG has no effect.
    m_state.env.set("LANG", "ja_JP.SJIS");
    EXPECT_EQ(productEncoding(cpp), eceUTF);
}

// NO_LANG_CACHE turns the cache off even when its value is empty, and the file's lower-case
// section and key still match.
TEST_F(EncenvLanguageTest, NoLangCacheComputesEveryTime)
{
    m_state.env.set("NO_LANG_CACHE", "");
    m_state.env.set("LANG", "ja_JP.SJIS");
    const C_Product cpp("KVCPP");
    EXPECT_EQ(productEncoding(cpp), eceSJIS);
    m_state.env.set("LANG", "ja_JP.euc");
    EXPECT_EQ(productEncoding(cpp), eceEUC);
    writeIni("[japanese]\nodl_lang=ja_JP.UTF-8\n");
    EXPECT_EQ(productEncoding(cpp), eceUTF);
    // localeName follows LANG, not the INI file: with LANG at de_DE.UTF-8 it gives "de_DE"
    // although the file still names ja_JP, and the part from the dot on is dropped.
    EXPECT_EQ(localeName(), "ja_JP");
    m_state.env.set("LANG", "de_DE.UTF-8");
    EXPECT_EQ(localeName(), "de_DE");
}

// A missing KVCPPBIN makes the lookup throw, and the failure is not cached: once the variable is
// set the same product object yields eceSJIS from LANG.
TEST_F(EncenvLanguageTest, MissingBinDirectoryIsAConfigurationError)
{
    m_state.env.unset("KVCPPBIN");
    const C_Product cpp("KVCPP");
    EXPECT_ANY_THROW(installationLanguage(cpp));
    // Once the variable is there the language can still be worked out.
    m_state.env.set("KVCPPBIN", m_bin.path().toStdString());
    m_state.env.set("LANG", "ja_JP.SJIS");
    EXPECT_EQ(productEncoding(cpp), eceSJIS);
}

// A KVCPP.ini in the working directory is used when the bin directory has none or has only an
// empty value; a non-empty value in the bin directory's file comes first.
TEST_F(EncenvLanguageTest, IniFileByNameAloneWhenTheBinDirectoryHasNone)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString oldCwd = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work.path()));
    writeFile("KVCPP.ini", "[Japanese]\nODL_LANG=ja_JP.eucJP\n");
    m_state.env.set("LANG", "ja_JP.SJIS");
    m_state.env.set("NO_LANG_CACHE", "1");
    const C_Product cpp("KVCPP");
    EXPECT_EQ(installationLanguage(cpp), "ja_JP.eucJP");
    // The bin directory's file comes first.
    writeIni("[Japanese]\nODL_LANG=ja_JP.UTF-8\n");
    EXPECT_EQ(installationLanguage(cpp), "ja_JP.UTF-8");
    // An empty value there counts as none.
    writeIni("[Japanese]\nODL_LANG=\n");
    EXPECT_EQ(installationLanguage(cpp), "ja_JP.eucJP");
    ASSERT_TRUE(QDir::setCurrent(oldCwd));
}

// With no --encoding value the option encoding is the product encoding (eceNone, then eceUTF once
// LANG is UTF-8); "SJ" selects eceSJIS, and an unknown value gives eceInvalid instead of falling
// back.
TEST_F(EncenvLanguageTest, OptionEncodingFallsBackToUtf8ProductEncoding)
{
    m_state.env.set("NO_LANG_CACHE", "1");
    C_CmdArgs commandLine("KVCPP");
    EXPECT_EQ(optionEncoding(commandLine), eceNone);  // not given, no product encoding
    m_state.env.set("LANG", "ja_JP.UTF-8");
    EXPECT_EQ(optionEncoding(commandLine), eceUTF);
    commandLine.options()->encoding().setValue("SJ");
    EXPECT_EQ(optionEncoding(commandLine), eceSJIS);
    commandLine.options()->encoding().setValue("nonsense");
    EXPECT_EQ(optionEncoding(commandLine), eceInvalid);
}

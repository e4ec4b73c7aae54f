/*
 * Works out a product's installation language and the encoding that follows from it.
 * installationLanguage reads ODL_LANG from the product's ini file, falling back to LANG or
 * "default". codecNameOfLocale maps that name to a codec name through a growing table, and
 * localeEncoding turns the codec name into an EncodingKind. productEncoding,
 * productTranslationEncoding and optionEncoding build on these. localeName asks Qt for a locale
 * name under the same caching rule as installationLanguage.
 */
#include "config/product/InstallationLanguage.h"

#include "config/product/ProductEnvironment.h"
#include "core/PathUtils.h"
#include "platform/FileSystem.h"
#include "platform/IniFile.h"
#include "platform/ResourceShortage.h"

#include <QLocale>
#include <QString>

#include <map>

const std::string codecNameEucJp = "EUC-JP";
const std::string codecNameShiftJis = "Shift_JIS";
const std::string codecNameUtf8 = "UTF-8";

namespace {
// A value computed again on every use while NO_LANG_CACHE is set.
struct LanguageCache {
    // recompute starts as true, so the first call always computes the value. After that it stays
    // false unless NO_LANG_CACHE was set at the last computation.
    bool recompute = true;
    std::string value;
};

LanguageCache& languageCache()
{
    static LanguageCache cache;
    return cache;
}

LanguageCache& localeNameCache()
{
    static LanguageCache cache;
    return cache;
}

std::map<std::string, std::string>& localeTable()
{
    // Keys match case-sensitively, so "Ja_JP" gives Shift_JIS while "ja_JP" gives EUC-JP.
    static std::map<std::string, std::string> table = {
        {"ja", codecNameEucJp},          {"ja_JP", codecNameEucJp},       {"ja_JP.EUC", codecNameEucJp},
        {"ja_JP.sdeckanji", codecNameEucJp}, {"japanese.euc", codecNameEucJp}, {"ja_JP.eucJP", codecNameEucJp},
        {"Ja_JP", codecNameShiftJis},    {"ja_JP.SJIS", codecNameShiftJis}, {"japanese", codecNameShiftJis},
        {"japanese.sjis", codecNameShiftJis}, {"ja_JP.UTF-8", codecNameUtf8}, {"ja_JP.utf8", codecNameUtf8},
    };
    return table;
}

const std::map<std::string, EncodingKind>& codecKinds()
{
    static const std::map<std::string, EncodingKind> kinds = {
        {codecNameEucJp, eceEUC},
        {codecNameShiftJis, eceSJIS},
        {codecNameUtf8, eceUTF},
    };
    return kinds;
}

std::string asciiUpper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

bool cacheIsOff()
{
    return getEnv("NO_LANG_CACHE") != nullptr;
}
} // namespace

std::string installationLanguage(const C_Product& product)
{
    LanguageCache& cache = languageCache();
    if (!cache.recompute) return cache.value;

    // The product's ".ini" file in its bin directory, then the same name in
    // the working directory; an empty value counts as none.
    const std::string iniName = pathAddExtension(productName(product), "ini");
    // Short of descriptors or memory, the file would read as missing and
    // every file of the run be read in another encoding.
    const std::string binIni = pathJoin(productBinDir(product), iniName);
    int error = 0;
    std::string language = readIniString(binIni, "Japanese", "ODL_LANG", "", error);
    failOnResourceShortage(error, "open", binIni);
    if (language.empty()) {
        language = readIniString(iniName, "Japanese", "ODL_LANG", "", error);
        failOnResourceShortage(error, "open", iniName);
    }
    if (language.empty()) {
        const char* lang = getEnv("LANG");
        // With LANG unset the language is "default", which codecNameOfLocale maps to itself and
        // localeEncoding to eceNone.
        language = lang ? lang : "default";
    }

    cache.value = language;
    // Whether caching is on is decided at each computation. Once NO_LANG_CACHE is unset, the value
    // stays fixed until resetInstallationLanguageCache is called.
    cache.recompute = cacheIsOff();
    return cache.value;
}

std::string codecNameOfLocale(const std::string& name)
{
    std::map<std::string, std::string>& table = localeTable();
    const auto found = table.find(name);
    if (found != table.end()) return found->second;

    const std::string upper = asciiUpper(name);
    const std::string::size_type dot = upper.find('.');
    const std::string suffix = dot == std::string::npos ? std::string() : upper.substr(dot + 1);
    std::string codec = name;
    // For example, "ja_JP.Utf-8" has the suffix "UTF-8" and gives UTF-8. "fr_FR.UTF-8" keeps its
    // own name and ends up as eceNone.
    if (upper.compare(0, 6, "JA_JP.") == 0 && (suffix == "UTF8" || suffix == "UTF-8")) codec = codecNameUtf8;
    // Any language with the suffix EUC counts as EUC-JP; for example, "en_US.euc" gives EUC-JP.
    if (suffix == "EUC") codec = codecNameEucJp;
    // The answer is stored, so the next lookup of the same name finds it directly. The table gains
    // one entry for each new name.
    table.emplace(name, codec);
    return codec;
}

EncodingKind localeEncoding(const std::string& name)
{
    const auto found = codecKinds().find(codecNameOfLocale(name));
    // A codec name outside the three known ones means no conversion (eceNone).
    return found == codecKinds().end() ? eceNone : found->second;
}

EncodingKind productEncoding(const C_Product& product)
{
    return localeEncoding(installationLanguage(product));
}

EncodingKind productEncoding()
{
    // Before a product is chosen nothing is converted.
    const C_Product* product = currentProduct();
    return product ? productEncoding(*product) : eceNone;
}

EncodingKind productTranslationEncoding(const C_Product& product)
{
    // For example, a Shift_JIS or UTF-8 installation gives eceEUC, and an unrecognised language
    // gives eceUTF.
    return productEncoding(product) == eceNone ? eceUTF : eceEUC;
}

EncodingKind productTranslationEncoding()
{
    return productEncoding() == eceNone ? eceUTF : eceEUC;
}

std::string localeName()
{
    LanguageCache& cache = localeNameCache();
    if (!cache.recompute) return cache.value;
    const char* lang = getEnv("LANG");
    // When LANG is set, the name is that of the QLocale parsed from it, in Qt's
    // "language_territory" form. When LANG is unset, the system locale's name is used.
    const QString name = lang ? QLocale(QString::fromLocal8Bit(lang)).name() : QLocale::system().name();
    cache.value = name.toLocal8Bit().toStdString();
    cache.recompute = cacheIsOff();
    return cache.value;
}

void resetInstallationLanguageCache()
{
    // Fresh caches have recompute set to true, so the next calls read the ini files and the
    // environment again.
    languageCache() = LanguageCache();
    localeNameCache() = LanguageCache();
}

EncodingKind optionEncoding(const char* optionText, EncodingKind productEncoding)
{
    const EncodingKind kind = encodingFromName(optionText);
    // An option text that encodingFromName maps to eceNone follows a UTF-8 product encoding. Every
    // other kind passes through unchanged.
    return kind == eceNone && productEncoding == eceUTF ? eceUTF : kind;
}

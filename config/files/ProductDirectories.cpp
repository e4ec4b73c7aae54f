/*
 * Locates the product's language-specific files and directories by generating name candidates for
 * an encoding and probing the file system for each. languageCandidates gives them in stored order
 * and each lookup walks them backwards, returning the first that exists and otherwise a plain form
 * without a language part. The overloads without a product use the current product, or an empty
 * one when none is set. implicitHeader keeps a process-wide cache of positions, one slot per
 * variant.
 */
#include "config/files/ProductDirectories.h"

#include "config/product/EncodingConversions.h"
#include "config/files/FileUtils.h"
#include "config/product/InstallationLanguage.h"
#include "config/product/ProductEnvironment.h"
#include "platform/FileSystem.h"

namespace {

EncodingKind languageEncoding(const C_Product& product)
{
    // Candidates follow the encoding of the installation language, not the product encoding;
    // helpDirectoryFromEnv uses productEncoding instead.
    return localeEncoding(installationLanguage(product));
}

const C_Product& current()
{
    // A static empty product is returned when no current product is set, so callers get a valid
    // reference.
    static const C_Product none(nullptr);
    const C_Product* product = currentProduct();
    return product ? *product : none;
}

} // namespace

std::vector<std::string> languageCandidates(const char* separator, EncodingKind encoding)
{
    // A null separator counts as empty, so eceEUC then yields "jpeuc".
    const std::string s = separator ? separator : "";
    std::vector<std::string> candidates;
    switch (encoding) {
    case eceUTF: {
        std::string name = localeName();
        // Locale "ja_JP" gives "ja" then "ja_JP"; a locale of two characters or fewer gives only
        // itself.
        if (name.size() > 2) candidates.push_back(fromProductEncoding(name.substr(0, 2)));
        candidates.push_back(fromProductEncoding(name));
        break;
    }
    case eceNone: break;
    case eceEUC: candidates.push_back(fromProductEncoding("jp" + s + "euc")); break;
    case eceSJIS: candidates.push_back(fromProductEncoding("jp" + s + "sj")); break;
    default: candidates.push_back(fromProductEncoding("jp" + s)); break;
    }
    return candidates;
}

std::string messageFile(const C_Product& product)
{
    const std::string base = fromProductEncoding(joinPath(productBinDir(product), productLowerName(product)), product);
    std::vector<std::string> candidates = languageCandidates(".", languageEncoding(product));
    // Walking backwards tries the more specific candidate first: for eceEUC this is
    // <bin>/<lower>.jp.euc.msg, then the plain <bin>/<lower>.msg, which is returned without a
    // readability test.
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
        std::string path = addExtension(addExtension(base, *it), "msg");
        if (isReadableFile(path)) return path;
    }
    return addExtension(base, "msg");
}

std::string messageFile()
{
    return messageFile(current());
}

std::string userFile(const C_Product& product, const std::string& directory, const std::string& extension)
{
    const std::string base = addExtension(joinPath(directory, productLowerName(product)), "usr");
    std::vector<std::string> candidates = languageCandidates(".", languageEncoding(product));
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
        std::string path = addExtension(addExtension(base, *it), extension);
        if (isReadableFile(path)) return path;
    }
    return addExtension(base, extension);
}

std::string userFileOrDefault(const C_Product& product, const std::string& extension, const std::string& directory)
{
    std::string path = userFile(product, directory, extension);
    if (isReadableFile(path)) return path;
    // The bin-directory result is returned whether or not it is readable.
    return userFile(product, fromProductEncoding(productBinDir(product), product), extension);
}

std::string userFileOrDefault(const std::string& extension, const std::string& directory)
{
    return userFileOrDefault(current(), extension, directory);
}

std::string helpDirectory(const std::string& base, EncodingKind encoding)
{
    const std::string directory = normalizeFilename(base);
    std::vector<std::string> candidates = languageCandidates("_", encoding);
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
        // Help directories carry a "help_" prefix, e.g. <base>/help_jp_euc for eceEUC with
        // separator "_".
        std::string path = joinPath(directory, "help_" + *it);
        if (isDirectory(path)) return path;
    }
    return directory;
}

std::string helpDirectoryFromEnv(const C_Product& product)
{
    const std::string variable = productHelpFilesVariable(product);
    // An empty variable name skips the lookup and yields "", as does an unset variable.
    const char* value = variable.empty() ? nullptr : getEnv(variable);
    if (!value) return std::string();
    return helpDirectory(fromProductEncoding(value, product), productEncoding(product));
}

std::string helpDirectoryFromEnv()
{
    return helpDirectoryFromEnv(current());
}

std::string languageDirectory(const C_Product& product, const std::string& directory)
{
    const std::string base = normalizeFilename(fromProductEncoding(directory, product));
    std::vector<std::string> candidates = languageCandidates("_", languageEncoding(product));
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
        std::string path = joinPath(base, *it);
        if (isDirectory(path)) return path;
    }
    return base;
}

std::string languageDirectoryFromEnv(const C_Product& product, const std::string& variable,
                                     const std::string& defaultDirectory)
{
    // A set value goes through languageDirectory, which converts it from the product encoding; the
    // default is only converted and gets no language lookup.
    if (const char* value = getEnv(variable)) return languageDirectory(product, value);
    return fromProductEncoding(defaultDirectory, product);
}

std::string languageDirectoryFromEnv(const std::string& variable, const std::string& defaultDirectory)
{
    return languageDirectoryFromEnv(current(), variable, defaultDirectory);
}

namespace {

constexpr int variantCount = 7;
const int variantLines[variantCount] = {1, 11, 21, 35, 45, 54, 65};

struct ImplicitHeaderCache {
    ImplicitHeaderPosition slots[variantCount];
    bool computed[variantCount] = {};
};

ImplicitHeaderCache& implicitHeaderCache()
{
    static ImplicitHeaderCache cache;
    return cache;
}

} // namespace

ImplicitHeaderPosition implicitHeader(const C_Product& product, bool recompute, int variant)
{
    if (variant < 0 || variant >= variantCount) variant = 0;
    ImplicitHeaderCache& cache = implicitHeaderCache();
    if (!cache.computed[variant]) {
        // With recompute the computed flag stays unset, so the next call computes again; the slot
        // is still overwritten with the fresh value.
        if (!recompute) cache.computed[variant] = true;
        ImplicitHeaderPosition position;
        position.file = fileIdentityOfPath(joinPath(productBinDir(product), "implicit.h"));
        position.line = variantLines[variant];
        position.column = 0;
        cache.slots[variant] = position;
    }
    return cache.slots[variant];
}

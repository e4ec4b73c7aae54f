// The product-directory lookups that read the options of a command line.

#include "config/product/ProductDirectories.h"

#include "config/commandline/C_CmdArgs.h"
#include "config/options/C_Options.h"
#include "config/commandline/CommandLineFiles.h"
#include "config/product/EncodingConversions.h"
#include "config/files/FileUtils.h"
#include "config/product/InstallationLanguage.h"
#include "config/options/OptionListings.h"
#include "config/product/ProductEnvironment.h"

namespace {

constexpr int variantCount = 7;
// variantLines[v] is the line reported for variant v, always at column 0.
const int variantLines[variantCount] = {1, 11, 21, 35, 45, 54, 65};

// Holds one slot per variant, filled on first request. computed marks the slots that are kept from
// then on.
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

ImplicitHeaderPosition implicitHeader(const C_CmdArgs* cmdArgs, int variant)
{
    // Out-of-range variants fall back to variant 0, so variant 9 reads and fills slot 0.
    if (variant < 0 || variant >= variantCount) variant = 0;
    ImplicitHeaderCache& cache = implicitHeaderCache();
    if (!cache.computed[variant]) {
        const C_Options* options = cmdArgs ? cmdArgs->options() : nullptr;
        // With debug keyword always-first, the slot is not marked, so the position is rebuilt on
        // every call. Otherwise the first result is kept for the process, whichever command line
        // later calls.
        if (!debugKeywordGiven(options, "always-first")) cache.computed[variant] = true;
        const C_Product product = cmdArgs ? cmdArgs->product() : C_Product(nullptr);
        ImplicitHeaderPosition position;
        // The file is implicit.h in the product's bin directory; with no command line the null
        // product's directory is used.
        position.file = fileIdentityOfPath(joinPath(productBinDir(product), "implicit.h"));
        position.line = variantLines[variant];
        position.column = 0;
        cache.slots[variant] = position;
    }
    return cache.slots[variant];
}

ImplicitHeaderPosition implicitHeader(int variant)
{
    return implicitHeader(C_CmdArgs::current(), variant);
}

bool isCommandLineFile(C_CmdArgs* cmdArgs, const U_Filename& file)
{
    // The implicit header's identity is worked out once per process.
    static const U_FilenameString implicitHeaderPath = implicitHeader(cmdArgs, 0).file.fullPathString();
    // The implicit header never counts as a command-line file, even when it is in the command-line
    // file set.
    if (file.fullPathString() == implicitHeaderPath) return false;
    return commandLineFileSet().count(file.fullPathString()) != 0;
}

bool isCommandLineFile(const U_Filename& file)
{
    return isCommandLineFile(C_CmdArgs::current(), file);
}

std::string userFileFromOptions(const C_CmdArgs* cmdArgs)
{
    static const C_Product none(nullptr);
    const C_Product& product = cmdArgs ? cmdArgs->product() : none;
    C_Options* options = cmdArgs ? cmdArgs->options() : nullptr;
    // An explicitly given usrpath wins; otherwise the product's bin directory is used, converted
    // from the product encoding.
    std::string directory = options && options->usrpath().given()
                                ? options->usrpath().value()
                                : fromProductEncoding(productBinDir(product), product);
    // Without options the extension is empty and userFileOrDefault decides the result.
    std::string extension = options ? options->usrfile().value() : std::string();
    return userFileOrDefault(product, extension, directory);
}

std::string userFileFromOptions()
{
    return userFileFromOptions(C_CmdArgs::current());
}

std::string helpDirectoryFromOptions(const C_CmdArgs* cmdArgs)
{
    C_Options* options = cmdArgs ? cmdArgs->options() : nullptr;
    // Only an explicitly given usrpath yields a help directory; otherwise the result is the empty
    // string.
    if (!options || !options->usrpath().given()) return std::string();
    return helpDirectory(options->usrpath().value(), productEncoding(cmdArgs->product()));
}

std::string helpDirectoryFromOptions()
{
    return helpDirectoryFromOptions(C_CmdArgs::current());
}

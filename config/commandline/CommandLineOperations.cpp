/*
 * Adapts the lower-layer operations to a whole command line. Each function reads the command
 * line's product and option set and forwards them, passing null options or a product made from
 * null when the command line or its options are missing. The free functions in CurrentCommandLine
 * call these with the process-wide command line.
 */
#include "config/commandline/CommandLineOperations.h"

#include "config/commandline/C_CmdArgs.h"
#include "config/commandline/CommandLineFiles.h"
#include "config/files/U_Filename.h"
#include "config/options/ArgumentReader.h"
#include "config/options/C_Options.h"
#include "config/options/OptionListings.h"
#include "config/product/EncodingConversions.h"
#include "config/product/InstallationLanguage.h"
#include "config/product/ProductEnvironment.h"
#include "config/product/SelectedProductRow.h"

void processArguments(C_CmdArgs* cmdArgs, std::istream& stream, C_OrphanHandler* handler)
{
    // Unlike most functions here, `cmdArgs` must not be null: it is dereferenced directly.
    readArguments(cmdArgs->options(), cmdArgs->product().row(), cmdArgs, stream, handler);
}

C_OptionBase* findOption(C_CmdArgs* cmdArgs, const char* argument, int& matched, const OptionNameEntry* table,
                         std::uint32_t count)
{
    return findOptionIn(cmdArgs ? cmdArgs->options() : nullptr, argument, matched, table, count);
}

C_OptionBase* findOption(C_CmdArgs* cmdArgs, const char* argument, int& matched, const OptionNameTable& table)
{
    return findOption(cmdArgs, argument, matched, table.entries, table.count);
}

std::string outputPath(const C_CmdArgs* commandLine)
{
    if (commandLine != nullptr && commandLine->options() != nullptr) {
        const std::string& value = commandLine->options()->outputpath().value();
        if (!value.empty()) return value;
    }
    // A null command line passes a null product pointer.
    return productOutputPath(commandLine ? &commandLine->product() : nullptr);
}

EncodingKind optionEncoding(const C_CmdArgs& commandLine)
{
    const C_Options* options = commandLine.options();
    return optionEncoding(options ? options->encoding().cStr() : nullptr, productEncoding(commandLine.product()));
}

ImplicitHeaderPosition implicitHeader(const C_CmdArgs* cmdArgs, int variant)
{
    const C_Options* options = cmdArgs ? cmdArgs->options() : nullptr;
    // A null command line gives a product made from null, and the debug keyword is then looked up
    // in a null option set.
    const C_Product product = cmdArgs ? cmdArgs->product() : C_Product(nullptr);
    return implicitHeader(product, debugKeywordGiven(options, "always-first"), variant);
}

bool isCommandLineFile(C_CmdArgs* cmdArgs, const U_Filename& file)
{
    // The implicit header's identity is worked out once per process.
    static const U_FilenameString implicitHeaderPath = implicitHeader(cmdArgs, 0).file.fullPathString();
    // Tested before the set lookup, so the implicit header counts as not named even when it was
    // given as an argument.
    if (file.fullPathString() == implicitHeaderPath) return false;
    return commandLineFileSet().count(file.fullPathString()) != 0;
}

std::string userFileFromOptions(const C_CmdArgs* cmdArgs)
{
    static const C_Product none(nullptr);
    const C_Product& product = cmdArgs ? cmdArgs->product() : none;
    C_Options* options = cmdArgs ? cmdArgs->options() : nullptr;
    // Option `usrpath` is used only when given; otherwise the product's bin directory, converted
    // from the product encoding.
    std::string directory = options && options->usrpath().given()
                                ? options->usrpath().value()
                                : fromProductEncoding(productBinDir(product), product);
    std::string extension = options ? options->usrfile().value() : std::string();
    return userFileOrDefault(product, extension, directory);
}

std::string helpDirectoryFromOptions(const C_CmdArgs* cmdArgs)
{
    C_Options* options = cmdArgs ? cmdArgs->options() : nullptr;
    // An empty result means there is no option set or `usrpath` was not given.
    if (!options || !options->usrpath().given()) return std::string();
    return helpDirectory(options->usrpath().value(), productEncoding(cmdArgs->product()));
}

bool debugKeywordGiven(const U_RefPtr<C_CmdArgs>& cmdArgs, const char* keyword)
{
    // A null pointer gives false without reaching the option set.
    return cmdArgs && debugKeywordGiven(cmdArgs->options(), keyword);
}

void printSettings(C_CmdArgs* cmdArgs, std::FILE* out)
{
    // Listed under the selected row, not the command line's own; makeCurrent and parseStream are
    // what set that row.
    if (cmdArgs == nullptr || cmdArgs->options() == nullptr) return;
    printSettings(*cmdArgs->options(), selectedProductRow(), out);
}

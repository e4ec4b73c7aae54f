/*
 * Finds the product's bin directory, rc file and default output directory from environment
 * variables. The bin directory, the output path and HOME have '\' turned into '/'. productBinDir
 * raises a configuration error when its variable or the current product is missing, while
 * rcFilePath and productOutputPath fall back to "" or "." instead.
 */
#include "config/product/ProductEnvironment.h"

#include "config/errors/ConfigurationErrors.h"
#include "config/product/EncodingConversions.h"
#include "core/PathUtils.h"
#include "platform/FileSystem.h"

namespace {
[[noreturn]] void raiseBinDirMissing(const std::string& variable)
{
    throw C_ConfigurationException("\nERROR: " + variable + " environment variable not found\n");
}
} // namespace

std::string productBinDir(const C_Product& product)
{
    const std::string variable = productBinVariable(product);
    // An empty variable name is never looked up and counts as unset.
    const char* value = variable.empty() ? nullptr : getEnv(variable);
    if (value == nullptr) raiseBinDirMissing(variable);
    return pathToForwardSlashes(value);
}

std::string productBinDir()
{
    const C_Product* product = currentProduct();
    // With no current product, the message carries an empty variable name between "ERROR: " and "
    // environment variable".
    if (product == nullptr) raiseBinDirMissing(std::string());
    return productBinDir(*product);
}

std::string rcFilePath(const C_Product& product)
{
    const ProductTableRow* row = productRow(product);
    // A product without a table row has no rc file.
    if (row == nullptr) return std::string();
    const std::string name = std::string(".") + row->rcName + "rc";
    const std::string variable = std::string(row->name) + "RCPATH";

    if (const char* list = getEnv(variable)) {
        // A hit in the RCPATH list is returned as findInPathList gives it. The working directory
        // and then HOME are tried only when the list is unset or finds nothing.
        const std::string found = findInPathList(list, name);
        if (!found.empty()) return found;
    }

    const auto usable = [](const std::string& path) { return pathIsReadable(path) && pathIsRegularFile(path); };
    const std::string inWorkingDir = pathJoin(pathCurrentDirectory(), name);
    if (usable(inWorkingDir)) return inWorkingDir;

    if (const char* home = getEnv("HOME")) {
        const std::string inHome = pathJoin(pathToForwardSlashes(home), name);
        if (usable(inHome)) return inHome;
    }
    return std::string();
}

std::string productOutputPath(const C_Product* product)
{
    const ProductTableRow* row = product ? productRow(*product) : nullptr;
    if (row != nullptr) {
        if (const char* value = getEnv(row->outputPathVariable)) return pathToForwardSlashes(fromProductEncoding(value));
    }
    // The "." default also goes through fromProductEncoding, like a value taken from the variable.
    return fromProductEncoding(".");
}

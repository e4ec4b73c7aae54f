#include "config/files/TempDirectory.h"

#include "config/files/FileUtils.h"
#include "config/product/EncodingConversions.h"
#include "config/product/ProductEnvironment.h"
#include "core/U_Exception.h"
#include "platform/FileSystem.h"

namespace {
// The fallback when neither the product's variable nor TMP names a usable
// directory (the drive root of the original platform).
const char* const kLastTempDir = "/tmp";
}  // namespace

std::string findTempDir(const C_Product& product)
{
    std::string errors = "Error finding temporary directory:\n";

    const ProductTableRow* row = productRow(product);
    const std::string variable = row ? row->tempFilesVariable : "";
    if (const char* value = variable.empty() ? nullptr : getEnv(variable)) {
        const std::string candidate = fromProductEncoding(value, product);
        if (isUsableTempDir(candidate)) return candidate;
        // A directory named by the product's own variable must be usable:
        // TMP and the fallback are not tried.
        errors += "\tTried directory from environment variable " + variable + ": " + value + "\n";
        throw U_UserException(errors);
    }

    if (const char* value = getEnv("TMP")) {
        const std::string candidate = fromProductEncoding(value, product);
        if (isUsableTempDir(candidate)) return candidate;
        errors += std::string("\tTried directory from environment variable ") + "TMP" + ": " + value + "\n";
    }

    const std::string candidate = fromProductEncoding(kLastTempDir, product);
    if (isUsableTempDir(candidate)) return candidate;
    errors += std::string("\tTried directory: ") + kLastTempDir + "\n";
    throw U_UserException(errors);
}

std::string findTempDir()
{
    const C_Product* product = currentProduct();
    return findTempDir(product ? *product : C_Product(nullptr));
}

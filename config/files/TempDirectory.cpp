#include "config/files/TempDirectory.h"

#include "config/files/FileUtils.h"
#include "config/product/EncodingConversions.h"
#include "config/product/ProductEnvironment.h"
#include "core/U_Exception.h"
#include "platform/FileSystem.h"

namespace {
// The fallback when neither the product's variable, TMP nor TMPDIR names a
// usable directory (the drive root of the original platform).
const char* const kLastTempDir = "/tmp";

// Tries the directory the environment variable `name` names, when it is
// set; notes a set but unusable one in `errors`.
bool tryVariable(const char* name, const C_Product& product, std::string& errors, std::string& directory)
{
    const char* value = getEnv(name);
    if (!value)
        return false;
    directory = fromProductEncoding(value, product);
    if (isUsableTempDir(directory))
        return true;
    errors += std::string("\tTried directory from environment variable ") + name + ": " + value + "\n";
    return false;
}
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

    // TMP, then the Linux convention's TMPDIR.
    std::string directory;
    if (tryVariable("TMP", product, errors, directory) || tryVariable("TMPDIR", product, errors, directory))
        return directory;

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

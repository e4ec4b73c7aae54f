// The default output directory of a command line.

#include "config/commandline/C_CmdArgs.h"
#include "config/options/C_Options.h"
#include "config/product/EncodingConversions.h"
#include "config/files/FileUtils.h"
#include "config/product/ProductEnvironment.h"
#include "platform/FileSystem.h"

std::string outputPath(const C_CmdArgs* commandLine)
{
    if (commandLine != nullptr && commandLine->options() != nullptr) {
        const std::string& value = commandLine->options()->outputpath().value();
        // An empty outputpath option counts as not given, so the lookup falls through to the
        // environment.
        if (!value.empty()) return value;
    }
    const ProductTableRow* row = commandLine ? productRow(commandLine->product()) : nullptr;
    if (row != nullptr) {
        // The product row names an environment variable. When that variable is set, its value is
        // converted from the product encoding, normalized and used.
        if (const char* value = getEnv(row->outputPathVariable)) return normalizeFilename(fromProductEncoding(value));
    }
    // The last fallback is the current directory in the product encoding.
    return fromProductEncoding(".");
}

std::string outputPath()
{
    return outputPath(C_CmdArgs::current());
}

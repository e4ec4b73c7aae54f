// The default output directory of a command line.

#include "config/C_CmdArgs.h"
#include "config/C_Options.h"
#include "config/EncodingConversions.h"
#include "config/FileUtils.h"
#include "config/ProductEnvironment.h"
#include "platform/FileSystem.h"

// The output directory: option `outputpath` when it is not empty; else the product row's
// output-path environment variable, converted from the product encoding and normalized; else "."
// converted from the product encoding.
std::string outputPath(const C_CmdArgs* commandLine)
{
    if (commandLine != nullptr && commandLine->options() != nullptr) {
        const std::string& value = commandLine->options()->outputpath().value();
        if (!value.empty()) return value;
    }
    const ProductTableRow* row = commandLine ? productRow(commandLine->product()) : nullptr;
    if (row != nullptr) {
        if (const char* value = getEnv(row->outputPathVariable)) return normalizeFilename(fromProductEncoding(value));
    }
    return fromProductEncoding(".");
}

// Forwards the process-wide command line, which is null before the first makeCurrent, so the
// result then falls through to the environment or ".".
std::string outputPath()
{
    return outputPath(C_CmdArgs::current());
}

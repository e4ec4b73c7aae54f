/*
 * Handles the file-naming options. Each named file is recorded in the option's list, then pushed
 * onto the stream's C_ArgFileStreamBuffer, so its words are read next.
 */
#include "config/options/C_OptionVia.h"

#include "config/options/ArgumentReader.h"
#include "config/errors/ConfigurationErrors.h"
#include "config/product/EncodingConversions.h"
#include "config/files/FileUtils.h"

bool C_OptionVia::setFrom(std::istream& stream, bool* /*attached*/)
{
    std::string fileName;
    readOptionValue(fileName, name(), stream);
    return processVia(this, fileName.c_str(), stream);
}

bool processVia(C_OptionVia* option, const char* fileName, std::istream& stream)
{
    const std::string named = fileName ? fileName : "";
    const std::string path = normalizeFilename(fromProductEncoding(named));
    // Recorded even when the file cannot be read.
    option->addFileName(named);
    // Any stream buffer of another kind makes every name fail.
    auto* buffer = dynamic_cast<C_ArgFileStreamBuffer*>(stream.rdbuf());
    if (buffer != nullptr && isRegularFile(path) && isReadableFile(path)) {
        buffer->pushFile(toProductEncoding(path));
        return true;
    }
    throw C_InvalidViaException(toProductEncoding(path));
}

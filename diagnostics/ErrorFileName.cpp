/*
 * Joins the directory with the source's base name and adds the "err" extension in product
 * encoding.
 */
#include "diagnostics/ErrorFileName.h"

#include "config/product/EncodingConversions.h"
#include "config/files/FileUtils.h"

std::string errorFileNameFor(const std::string& directory, const std::string& sourcePath)
{
    const std::string name = joinPath(directory, baseName(sourcePath));
    return addExtension(name, fromProductEncoding("err"));
}

/*
 * Builds the path <directory>/<name>.cfg with backslashes turned to slashes and opens it through a
 * TranslatedFile for the given encoding. It then reads the settings part into the variables of the
 * table. The returned handle owns the open file, positioned after the options section line, and
 * the caller goes on reading from there.
 */
#include "config/configfile/ConfigFileReader.h"

#include "config/configfile/ConfigFile.h"
#include "config/files/TranslatedFile.h"
#include "core/PathUtils.h"
#include "platform/FileSystem.h"

#include <cstdio>

U_CountedPtr<TranslatedFile> readConfigFile(EncodingKind encoding, const std::string& temporaryDirectory,
                                            const char* directory, const char* name,
                                            const ConfigSectionTable* table, bool substitute)
{
    std::string path = pathJoin(pathToForwardSlashes(directory ? directory : ""),
                                pathAddExtension(name ? name : "", "cfg"));
    U_CountedPtr<TranslatedFile> file(new TranslatedFile(encoding, temporaryDirectory));
    // A directory opens for reading on Linux, but is no configuration file.
    std::FILE* stream = pathIsDirectory(path) ? nullptr : file->open(path.c_str(), false);
    if (!stream) {
        std::string text = "\nERROR: Unable to open configuration file " + path + "\n\n";
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fflush(stderr);
        // An empty handle tells the caller that nothing was read.
        return U_CountedPtr<TranslatedFile>();
    }
    readConfigPart(stream, table, substitute);
    return file;
}

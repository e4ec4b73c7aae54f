#pragma once
// Opening and reading a product's configuration file: <directory>/<name>.cfg.

#include "config/configfile/ConfigSectionTable.h"
#include "core/U_CountedPtr.h"
#include "encoding/EncodingKind.h"

#include <string>

class TranslatedFile;

// Reads the settings part of the configuration file `name`.cfg in
// `directory` ('\' read as '/') with the section `table`, and returns the file
// positioned after its "options" section line (at its end when there is
// none). When the file cannot be opened, or names a directory, writes
// "\nERROR: Unable to open configuration file <path>\n\n" to standard error
// and returns an empty handle. Raises the translated file's errors.
U_CountedPtr<TranslatedFile> readConfigFile(EncodingKind encoding, const std::string& temporaryDirectory,
                                            const char* directory, const char* name,
                                            const ConfigSectionTable* table, bool substitute);

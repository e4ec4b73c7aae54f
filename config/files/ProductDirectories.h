#pragma once
// Where the product keeps further files in its bin directory (message files,
// user files, help and language directories), each possibly in a
// language-specific form. All paths are in the internal encoding with '/'
// separators. The lookups that use the bin directory raise the
// missing-bin-directory error of productBinDir.

#include "config/product/C_Product.h"
#include "config/files/U_Filename.h"
#include "encoding/EncodingKind.h"

#include <string>
#include <vector>

// The language-specific name parts to try, in stored order; lookups try them
// from the last to the first. eceUTF: the locale name's first two characters
// (when it is longer) and the locale name; eceNone: none; eceEUC: "jp" s
// "euc"; eceSJIS: "jp" s "sj"; any other kind: "jp" s.
std::vector<std::string> languageCandidates(const char* separator, EncodingKind encoding);

// <bin>/<lower name>.<candidate>.msg for the first candidate that is a
// readable file, else <bin>/<lower name>.msg.
std::string messageFile(const C_Product& product);
std::string messageFile();

// <directory>/<lower name>.usr.<candidate>.<extension> for the first readable
// candidate, else <directory>/<lower name>.usr.<extension>.
std::string userFile(const C_Product& product, const std::string& directory, const std::string& extension);
// userFile in `directory`; when that is no readable file, userFile in the
// bin directory.
std::string userFileOrDefault(const C_Product& product, const std::string& extension, const std::string& directory);
std::string userFileOrDefault(const std::string& extension, const std::string& directory);

// <base>/help_<candidate> for the first candidate that is a directory, else
// the base ('\' read as '/').
std::string helpDirectory(const std::string& base, EncodingKind encoding);
// helpDirectory of the product's help-files variable; "" when it is unset.
std::string helpDirectoryFromEnv(const C_Product& product);
std::string helpDirectoryFromEnv();

// <directory>/<candidate> for the first candidate that is a directory, else
// the directory ('\' read as '/'); `directory` in the product encoding.
std::string languageDirectory(const C_Product& product, const std::string& directory);
// languageDirectory of the variable's value when it is set, else the default.
std::string languageDirectoryFromEnv(const C_Product& product, const std::string& variable,
                                     const std::string& defaultDirectory);
std::string languageDirectoryFromEnv(const std::string& variable, const std::string& defaultDirectory);

// The position of the implicit header ("implicit.h" in the bin directory)
// that each variant 0-6 names: line 1, 11, 21, 35, 45, 54 or 65, column 0.
struct ImplicitHeaderPosition {
    U_Filename file;
    int line = 0;
    int column = 0;
};
// The implicit header's position for `variant` (0-6; any other variant is
// read as 0) in the bin directory of `product`, computed once per variant
// and kept for the process; with `recompute` (option `debug` holding
// "always-first") computed afresh and not kept.
ImplicitHeaderPosition implicitHeader(const C_Product& product, bool recompute, int variant);

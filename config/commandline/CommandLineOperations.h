#pragma once
// The operations of the lower layers in the form that takes one whole
// command line: each reads the command line's product and option set and
// passes them to the operation that takes them as parameters.

#include "config/options/OptionNameTable.h"
#include "config/files/ProductDirectories.h"
#include "core/U_Ref.h"
#include "encoding/EncodingKind.h"

#include <cstdint>
#include <cstdio>
#include <istream>
#include <string>

class C_CmdArgs;
class C_OptionBase;
class C_OrphanHandler;
class U_Filename;

// readArguments into the command line's option set under its product's row,
// handing non-option words to `handler` with this command line.
void processArguments(C_CmdArgs* cmdArgs, std::istream& stream, C_OrphanHandler* handler);

// findOptionIn over the command line's option set (null result for a null
// command line).
C_OptionBase* findOption(C_CmdArgs* cmdArgs, const char* argument, int& matched, const OptionNameEntry* table,
                         std::uint32_t count);
C_OptionBase* findOption(C_CmdArgs* cmdArgs, const char* argument, int& matched, const OptionNameTable& table);

// The default output directory: option `outputpath` when not empty, else
// productOutputPath of the command line's product ("." for a null one).
std::string outputPath(const C_CmdArgs* commandLine);

// optionEncoding of option `encoding` and the product's encoding.
EncodingKind optionEncoding(const C_CmdArgs& commandLine);

// implicitHeader of the command line's product, recomputed on every call
// when option `debug` holds "always-first". Raises the bin-directory error
// of productBinDir when the bin-directory variable is unset.
ImplicitHeaderPosition implicitHeader(const C_CmdArgs* cmdArgs, int variant);

// Whether the file was named on the command line; the product's implicit
// header (worked out on the first call, for the rest of the process) never
// counts as named. Raises like implicitHeader.
bool isCommandLineFile(C_CmdArgs* cmdArgs, const U_Filename& file);

// userFileOrDefault with option `usrfile` as extension and option `usrpath`
// (when given, else the bin directory) as directory.
std::string userFileFromOptions(const C_CmdArgs* cmdArgs);

// helpDirectory of option `usrpath` when it was given; "" otherwise.
std::string helpDirectoryFromOptions(const C_CmdArgs* cmdArgs);

// debugKeywordGiven over the command line's option set; false for none.
bool debugKeywordGiven(const U_RefPtr<C_CmdArgs>& cmdArgs, const char* keyword);

// The settings listing of the command line's option set under the selected
// product row (which need not be the command line's own); nothing for a
// null command line or one without options.
void printSettings(C_CmdArgs* cmdArgs, std::FILE* out);

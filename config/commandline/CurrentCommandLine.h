#pragma once
// The one place that reads the process-wide command line (the copy that
// C_CmdArgs::makeCurrent installs): every operation here is the form of an
// operation below that works on the current command line. Everything else
// takes the command line, its option set or its product as a parameter.

#include "config/options/C_Options.h"
#include "config/options/OptionNameTable.h"
#include "config/files/ProductDirectories.h"
#include "encoding/EncodingKind.h"

#include <cstdio>
#include <string>

class C_CmdArgs;
class C_OptionBase;
class U_Filename;

// The process-wide command line; null before the first makeCurrent.
C_CmdArgs* currentCommandLine();
// Its option set; null while there is none.
C_Options* currentOptions();

// filenameForOutput under option `expandfilenames` of the current command
// line (on when no command line is current).
std::string filenameForOutput(const U_Filename& file);
// outputPath of the current command line ("." while there is none).
std::string outputPath();
// optionEncoding of the current command line; while there is none, eceUTF
// when the current product's encoding is eceUTF, else eceNone.
EncodingKind optionEncoding();
// isCommandLineFile, implicitHeader, userFileFromOptions and
// helpDirectoryFromOptions of the current command line (see
// CommandLineOperations.h for how they fail).
bool isCommandLineFile(const U_Filename& file);
ImplicitHeaderPosition implicitHeader(int variant);
std::string userFileFromOptions();
std::string helpDirectoryFromOptions();
// debugKeywordGiven for the current command line; false while there is none.
bool debugKeywordGiven(const char* keyword);
// The settings listing of the current command line (nothing while there is
// none).
void printSettings(std::FILE* out);
// The option that an entry reaches in the current option set (null while
// there is none).
C_OptionBase* applyOptionEntry(const OptionNameEntry& entry);

// The options of the current command line as option_<id>(). Valid only after
// C_CmdArgs::makeCurrent; before that there is no set to read and calling
// one is a programming error (U_AssertException).
#define SEDIMARK_OPTION_ENTRY(kind, id, name, def, products, listing, names) C_Option##kind& option_##id();
#include "config/options/OptionList.def"

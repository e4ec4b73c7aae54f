/*
 * Offers the command-line operations for the process-wide command line, so callers need not pass
 * one. Each function fetches C_CmdArgs::current() and forwards it to the form that takes a command
 * line, falling back to defaults where none is current. The option-list include at the end
 * generates one accessor per option, which raises U_AssertException instead when no option set is
 * current.
 */
#include "config/commandline/CurrentCommandLine.h"

#include "config/commandline/C_CmdArgs.h"
#include "config/commandline/CommandLineOperations.h"
#include "config/files/U_Filename.h"
#include "config/options/OptionListings.h"
#include "config/product/InstallationLanguage.h"
#include "core/U_Exception.h"

C_CmdArgs* currentCommandLine()
{
    return C_CmdArgs::current();
}

C_Options* currentOptions()
{
    C_CmdArgs* current = currentCommandLine();
    return current ? current->options() : nullptr;
}

std::string filenameForOutput(const U_Filename& file)
{
    // The option is on by default, also before a command line is current.
    const C_Options* options = currentOptions();
    return filenameForOutput(options ? options->expandfilenames().value() : true, file);
}

std::string outputPath()
{
    return outputPath(currentCommandLine());
}

EncodingKind optionEncoding()
{
    const C_CmdArgs* current = currentCommandLine();
    // With no command line current the encoding is UTF only when the product encoding is UTF, and
    // none otherwise.
    if (current == nullptr) return productEncoding() == eceUTF ? eceUTF : eceNone;
    return optionEncoding(*current);
}

bool isCommandLineFile(const U_Filename& file)
{
    return isCommandLineFile(currentCommandLine(), file);
}

ImplicitHeaderPosition implicitHeader(int variant)
{
    return implicitHeader(currentCommandLine(), variant);
}

std::string userFileFromOptions()
{
    return userFileFromOptions(currentCommandLine());
}

std::string helpDirectoryFromOptions()
{
    return helpDirectoryFromOptions(currentCommandLine());
}

bool debugKeywordGiven(const char* keyword)
{
    return debugKeywordGiven(currentOptions(), keyword);
}

void printSettings(std::FILE* out)
{
    printSettings(currentCommandLine(), out);
}

C_OptionBase* applyOptionEntry(const OptionNameEntry& entry)
{
    C_Options* options = currentOptions();
    // Before a command line is current nothing is applied and the result is null.
    return options ? applyOptionEntry(entry, *options) : nullptr;
}

namespace {
C_Options& currentOptionsOrAssert()
{
    C_Options* options = currentOptions();
    if (options == nullptr) throw U_AssertException();
    return *options;
}
} // namespace

// Each entry of OptionList.def expands to option_<id>() returning the current option set's member
// of that kind; a call with no option set current raises through currentOptionsOrAssert.
#define SEDIMARK_OPTION_ENTRY(kind, id, name, def, products, listing, names) \
    C_Option##kind& option_##id() { return currentOptionsOrAssert().id(); }
#include "config/options/OptionList.def"

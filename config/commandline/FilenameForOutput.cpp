// The text forms of a file name that follow option `expandfilenames`.

#include "config/commandline/C_CmdArgs.h"
#include "config/options/C_Options.h"
#include "config/files/U_Filename.h"

std::string filenameForOutput(const U_Filename& file)
{
    // The option is on by default, also before a command line is current.
    const C_CmdArgs* current = C_CmdArgs::current();
    const bool expand = (current && current->options()) ? current->options()->expandfilenames().value() : true;
    return filenameForOutput(expand, file);
}

std::string filenameForOutput(const C_Options& options, const U_Filename& file)
{
    return filenameForOutput(options.expandfilenames().value(), file);
}

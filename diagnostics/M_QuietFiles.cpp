/*
 * Decides whether a file or location is quiet. Every overload resolves a command line and a file,
 * then goes through cachedFileListMatch and its single process-wide memo. On a miss, command-line
 * files are excluded before the quiet list is matched by path prefix.
 */
#include "diagnostics/M_QuietFiles.h"

#include "config/commandline/C_CmdArgs.h"
#include "config/options/C_Options.h"
#include "config/commandline/CommandLineOperations.h"
#include "config/commandline/CurrentCommandLine.h"
#include "config/files/FileUtils.h"
#include "config/options/OptionListings.h"
#include "diagnostics/M_QuietFileMemo.h"

namespace {

// The process-wide memo, made at the first call and kept to the end of the
// process; its answers are not invalidated when options change.
M_QuietFileMemo& quietFileMemo()
{
    static M_QuietFileMemo memo;
    return memo;
}

} // namespace

bool matchesFileList(C_CmdArgs* cmdArgs, const U_Filename& file)
{
    if (!cmdArgs || !cmdArgs->options() || !file.isSet())
        return false;
    // The file's path is built once and tested against each quiet value in turn; the first prefix
    // match ends the loop.
    const std::string path = file.fullPathInternal();
    for (const U_Filename& value : cmdArgs->options()->quiet()) {
        if (value.isSet() && hasPathPrefix(value.fullPathInternal(), path))
            return true;
    }
    return false;
}

bool cachedFileListMatch(C_CmdArgs* cmdArgs, const U_Filename& file)
{
    if (!cmdArgs || !cmdArgs->options())
        return false;
    const bool always = debugKeywordGiven(cmdArgs->options(), "always-first");
    return quietFileMemo().lookup(file, always, [cmdArgs, &file] {
        // The lambda holds file by reference; lookup calls it before returning, while file is
        // still alive.
        return !isCommandLineFile(cmdArgs, file) && matchesFileList(cmdArgs, file);
    });
}

bool isQuietFile(C_CmdArgs* cmdArgs, const U_RefPtr<U_LocationData>& location)
{
    if (!location)
        return false;
    return cachedFileListMatch(cmdArgs, locationFilename(location));
}

bool isQuietFile(const U_RefPtr<U_LocationData>& location)
{
    return isQuietFile(currentCommandLine(), location);
}

bool isQuietFile(const U_Filename& file)
{
    return cachedFileListMatch(currentCommandLine(), file);
}

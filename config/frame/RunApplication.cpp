/*
 * Runs a program inside its frame. runSteps does the setup in a fixed order and then calls the
 * bound run. runApplication turns exceptions escaping that work into a message on standard error
 * and an exit status taken from the application's status hooks. It drops its application reference
 * before returning the status.
 */
#include "config/frame/RunApplication.h"

#include "config/frame/Banner.h"
#include "config/commandline/C_CmdArgs.h"
#include "config/commandline/CommandLineOperations.h"
#include "config/errors/ConfigurationErrors.h"
#include "config/options/C_Options.h"
#include "config/options/OptionListings.h"
#include "config/product/ProductEnvironment.h"
#include "core/PathUtils.h"
#include "core/U_Exception.h"
#include "platform/FatalSignals.h"
#include "platform/MemoryLimit.h"

#include <cstdio>
#include <exception>
#include <new>

namespace {

// Error texts go out without building strings, so that they can still be
// written after an allocation failure.
void writeError(const char* text)
{
    std::fputs(text ? text : "", stderr);
}

void endErrorLine()
{
    std::fputs("\n", stderr);
    std::fflush(stderr);
}

void writeContactLines()
{
    writeError("Please notify Ondrel <support@ondrel.example>");
    endErrorLine();
    writeError("attaching a code example that causes the problem, if possible.");
    endErrorLine();
}

void applyMemoryLimit(const U_RefPtr<C_CmdArgs>& cmdArgs)
{
    // noVirtualMemoryLimit wins over debugVirtualMemoryLimit: with it no limit is set at all,
    // otherwise one of two fixed settings is applied.
    if (debugKeywordGiven(cmdArgs, "noVirtualMemoryLimit")) return;
    if (debugKeywordGiven(cmdArgs, "debugVirtualMemoryLimit"))
        setProcessMemoryLimit(0, 98304);
    else
        setProcessMemoryLimit(70, 4194304);
}

int runSteps(int count, char** words, QL_App& app)
{
    // Called before the product word is even checked; its result is ignored.
    app.initialise();
    installSignalHandlers(fatalSignalHandler);
    if (count < 1) throw C_ConfigurationException("ERROR: No product name specified.\n");

    // The product word is words[0] after pathToForwardSlashes and pathStemName; a null words[0] is
    // read as an empty word.
    const std::string productWord = pathStemName(pathToForwardSlashes(words[0] ? words[0] : ""));
    // count is at least 1 here, so the remaining count - 1 words become the command line.
    U_RefPtr<C_CmdArgs> cmdArgs(new C_CmdArgs(productWord.c_str(), count - 1, words + 1));
    if (!cmdArgs->product().known()) throw C_ConfigurationException("ERROR: Invalid product name specified.\n");
    if (productBinDir(cmdArgs->product()).empty())
        throw C_ConfigurationException("\nERROR: " + productBinVariable(cmdArgs->product()) +
                                       " environment variable not found\n");

    cmdArgs->parse(&app.orphanHandler());
    // A version option from any argument source prints the banner here; printBanner's once-only
    // flag keeps it from appearing twice when the "-ver" scan already printed it.
    if (cmdArgs->options()->version().value()) printBanner(app.banner());
    // Stored only after parsing succeeds, so a configuration error raised earlier reaches usage()
    // with no command line stored.
    app.setCmdArgs(cmdArgs);
    applyMemoryLimit(cmdArgs);
    return app.run();
}

} // namespace

int runApplication(int count, char** words, U_RefPtr<QL_App> app)
{
    int status = 0;
    printBannerIfVersionArg(count, words, app->banner());
    try {
        status = runSteps(count, words, *app);
    } catch (const C_ConfigurationException& error) {
        writeError(error.what());
        std::fflush(stderr);
        try {
            app->usage();
        } catch (...) {
            // The usage text is best effort; the configuration error stands.
        }
        // An exit status carried by the error wins over the application's configuration-error
        // status.
        status = error.hasExitStatus() ? error.exitStatus() : app->configurationErrorStatus();
    } catch (const U_AssertException&) {
        status = app->internalExceptionStatus();
    } catch (const U_UserException& error) {
        writeError(error.what());
        endErrorLine();
        status = app->internalExceptionStatus();
    } catch (const U_Exception& error) {
        writeError("An internal exception occured: ");
        writeError(error.what());
        endErrorLine();
        status = app->internalExceptionStatus();
    } catch (const std::bad_alloc& error) {
        writeError("A system allocation exception (: ");
        writeError(error.what());
        writeError(") was detected.");
        endErrorLine();
        writeContactLines();
        status = app->allocationFailureStatus();
    } catch (const std::exception& error) {
        writeError("A system exception (");
        writeError(error.what());
        writeError(") was detected.");
        endErrorLine();
        writeContactLines();
        status = app->systemExceptionStatus();
    } catch (...) {
        writeError("An unrecognised exception was detected.");
        endErrorLine();
        writeContactLines();
        status = app->systemExceptionStatus();
    }
    // Drops this frame's reference to the application before the status is returned.
    app.reset();
    return status;
}

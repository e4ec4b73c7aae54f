// The sedimark program with 2-second waits on its child processes and on the
// locks of the diagnostics files, for the tests of tools that hang and of
// locks held by others: the same driver as the shipped program, only the
// wait (30 s there) is shorter. Not installed, not a user's option.

#include "driver/run/SedimarkDriver.h"
#include "platform/FatalSignals.h"

// As in the shipped program: the handlers before any of the program's code.
__attribute__((constructor(101))) static void installFatalSignalHandlersFirst()
{
    installSignalHandlers(fatalSignalHandler);
}

int main(int argc, char** argv)
{
    SedimarkDriver driver(2000);
    return runSedimark(driver, argc, argv);
}

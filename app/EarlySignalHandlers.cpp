// The fatal-signal handlers go in before any of the program's own code
// runs (static objects, the application object): a signal in the first
// moments then ends the run as any other does, with its message and
// status 19, and SIGCHLD is the program's own from the start. The run frame
// installs the same handlers again later. Linked as an object into every
// build of the program (a static library would drop it: nothing calls it).

#include "platform/FatalSignals.h"

__attribute__((constructor(101))) static void installFatalSignalHandlersFirst()
{
    installSignalHandlers(fatalSignalHandler);
}

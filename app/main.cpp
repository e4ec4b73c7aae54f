// The sedimark program: one driver, run over the process arguments.

#include "driver/run/SedimarkDriver.h"
#include "platform/FatalSignals.h"
#include "platform/HeapReuse.h"

// The fatal-signal handlers go in before any of the program's own code
// runs (static objects, the application object): a signal in the first
// moments then ends the run as any other does, with its message and
// status 19. The run frame installs the same handlers again later.
__attribute__((constructor(101))) static void installFatalSignalHandlersFirst()
{
    installSignalHandlers(fatalSignalHandler);
}

int main(int argc, char** argv)
{
    // First of all; without it the run is only slower.
    keepHeapForReuse();
    SedimarkDriver driver;
    return runSedimark(driver, argc, argv);
}

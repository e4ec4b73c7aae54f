// The sedimark program: one driver, run over the process arguments. The
// fatal-signal handlers are in place before main (EarlySignalHandlers.cpp).

#include "driver/run/SedimarkDriver.h"
#include "platform/HeapReuse.h"

int main(int argc, char** argv)
{
    // First of all; without it the run is only slower.
    keepHeapForReuse();
    SedimarkDriver driver;
    return runSedimark(driver, argc, argv);
}

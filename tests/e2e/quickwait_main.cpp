// The sedimark program with 2-second waits on its child processes and on the
// locks of the diagnostics files, for the tests of tools that hang and of
// locks held by others: the same driver as the shipped program, only the
// wait (30 s there) is shorter. Not installed, not a user's option. Its
// fatal-signal handlers go in before main as the shipped program's do
// (app/EarlySignalHandlers.cpp).

#include "driver/run/SedimarkDriver.h"

int main(int argc, char** argv)
{
    SedimarkDriver driver(2000);
    return runSedimark(driver, argc, argv);
}

// The sedimark program: one driver, run over the process arguments.

#include "driver/run/SedimarkDriver.h"

int main(int argc, char** argv)
{
    SedimarkDriver driver;
    return runSedimark(driver, argc, argv);
}

// The sedimark program: one driver, run over the process arguments.

#include "driver/SedimarkDriver.h"

int main(int argc, char** argv)
{
    SedimarkDriver driver;
    return runSedimark(driver, argc, argv);
}

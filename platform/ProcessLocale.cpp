#include "platform/ProcessLocale.h"

#include <clocale>

bool setProcessLocale(const char* name)
{
    return std::setlocale(LC_ALL, name) != nullptr;
}

void resetNumericLocale()
{
    std::setlocale(LC_NUMERIC, "C");
}

/*
 * Thin wrappers over setlocale; each reports success as a non-null return.
 */
#include "platform/ProcessLocale.h"

#include <clocale>

bool setProcessLocale(const char* name)
{
    return std::setlocale(LC_ALL, name) != nullptr;
}

bool useCNumericLocale()
{
    return std::setlocale(LC_NUMERIC, "C") != nullptr;
}

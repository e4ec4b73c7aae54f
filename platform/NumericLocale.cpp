/*
 * Only LC_NUMERIC is reset; other locale categories keep their environment values.
 */
#include "platform/NumericLocale.h"

#include <clocale>

bool platformUseCNumericLocale()
{
    return std::setlocale(LC_NUMERIC, "C") != nullptr;
}

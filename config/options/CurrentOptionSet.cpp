/*
 * Keeps one reader function pointer in a function-local static. installCurrentOptionSetReader sets
 * it and currentOptionSet calls it, giving null while no reader is installed.
 */
#include "config/options/CurrentOptionSet.h"

namespace {
CurrentOptionSetReader& installedReader()
{
    static CurrentOptionSetReader reader = nullptr;
    return reader;
}
} // namespace

void installCurrentOptionSetReader(CurrentOptionSetReader reader)
{
    installedReader() = reader;
}

C_Options* currentOptionSet()
{
    const CurrentOptionSetReader reader = installedReader();
    return reader ? reader() : nullptr;
}

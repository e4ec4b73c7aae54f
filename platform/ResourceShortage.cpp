/*
 * Sorts errno values into nested shortage sets, each predicate widening the one before it, and
 * throws for members of those sets.
 */
#include "platform/ResourceShortage.h"

#include "core/U_ResourceShortage.h"

#include <cerrno>
#include <cstring>

bool outOfDescriptors(int error)
{
    return error == EMFILE || error == ENFILE;
}

bool isResourceShortage(int error)
{
    return outOfDescriptors(error) || error == ENOMEM;
}

bool isProcessShortage(int error)
{
    return isResourceShortage(error) || error == EAGAIN;
}

// Other errors return normally, so the caller keeps handling them.
void failOnResourceShortage(int error, const std::string& action, const std::string& path)
{
    if (isResourceShortage(error))
        throw U_ResourceShortage(action, path, std::strerror(error));
}

// Unlike failOnResourceShortage, EAGAIN also throws here.
void failOnProcessShortage(int error, const std::string& action, const std::string& path)
{
    if (isProcessShortage(error))
        throw U_ResourceShortage(action, path, std::strerror(error));
}

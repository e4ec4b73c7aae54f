#include "platform/ResourceShortage.h"

#include "core/U_ResourceShortage.h"

#include <cerrno>
#include <cstring>

bool isResourceShortage(int error)
{
    return error == EMFILE || error == ENFILE || error == ENOMEM;
}

void failOnResourceShortage(int error, const std::string& action, const std::string& path)
{
    if (isResourceShortage(error))
        throw U_ResourceShortage(action, path, std::strerror(error));
}

/*
 * Turns a failure cause into text: the layer's three negative causes get fixed phrases, any other
 * value strerror's.
 */
#include "platform/FileError.h"

#include <cstring>

std::string fileErrorText(int error)
{
    if (error == notRegularFileError)
        return "not a regular file";
    if (error == lockTimeoutError)
        return "still locked by another process";
    if (error == fileChangedError)
        return "changed while it was being written back";
    return std::strerror(error);
}

// Loaded into the program under test (LD_PRELOAD): every open with
// O_TMPFILE fails with EOPNOTSUPP, as on the file systems that lack it
// (FUSE mounts, some network file systems). Every other open goes through.

#include <cerrno>
#include <cstdarg>
#include <dlfcn.h>
#include <fcntl.h>

// Defines `name` with the parameters `parameters` (ending in the flags),
// refusing O_TMPFILE and handing anything else to the next definition.
#define REFUSE_TMPFILE(name, parameters, arguments)                                          \
    int name parameters                                                                     \
    {                                                                                       \
        va_list rest;                                                                       \
        va_start(rest, flags);                                                              \
        const bool tmpfile = (flags & O_TMPFILE) == O_TMPFILE;                               \
        const mode_t mode = (flags & O_CREAT) != 0 || tmpfile ? mode_t(va_arg(rest, int)) : 0; \
        va_end(rest);                                                                       \
        if (tmpfile) {                                                                      \
            errno = EOPNOTSUPP;                                                             \
            return -1;                                                                      \
        }                                                                                   \
        using Next = int(*) parameters;                                                     \
        return reinterpret_cast<Next>(::dlsym(RTLD_NEXT, #name)) arguments;                 \
    }

extern "C" {
REFUSE_TMPFILE(open, (const char* path, int flags, ...), (path, flags, mode))
REFUSE_TMPFILE(open64, (const char* path, int flags, ...), (path, flags, mode))
REFUSE_TMPFILE(openat, (int directory, const char* path, int flags, ...), (directory, path, flags, mode))
REFUSE_TMPFILE(openat64, (int directory, const char* path, int flags, ...), (directory, path, flags, mode))
}

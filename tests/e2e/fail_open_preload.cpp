#undef _FORTIFY_SOURCE
// Loaded into the program under test (LD_PRELOAD): every open of a path
// that ends with SEDIMARK_FAIL_OPEN_PATH fails with the errno
// SEDIMARK_FAIL_OPEN_ERRNO, as a system out of descriptors (ENFILE) or
// memory (ENOMEM) would fail it; every other open is left alone.

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>

namespace {

// The errno to fail `path` with, 0 to open it.
int failureFor(const char* path)
{
    const char* suffix = std::getenv("SEDIMARK_FAIL_OPEN_PATH");
    const char* error = std::getenv("SEDIMARK_FAIL_OPEN_ERRNO");
    if (!path || !suffix || !error || !*suffix)
        return 0;
    const std::size_t length = std::strlen(path), tail = std::strlen(suffix);
    return length >= tail && std::strcmp(path + length - tail, suffix) == 0 ? std::atoi(error) : 0;
}

mode_t modeOf(int flags, va_list arguments)
{
    return (flags & (O_CREAT | O_TMPFILE)) ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

} // namespace

// Each C library entry that opens a file by name from outside the library:
// `parameters` and the `arguments` that hand them on.
#define SEDIMARK_FAIL_OPEN(name, parameters, arguments)                                  \
    extern "C" int name parameters                                                         \
    {                                                                                      \
        va_list variable;                                                                  \
        va_start(variable, flags);                                                         \
        const mode_t mode = modeOf(flags, variable);                                       \
        va_end(variable);                                                                  \
        if (const int error = failureFor(path)) {                                          \
            errno = error;                                                                 \
            return -1;                                                                     \
        }                                                                                  \
        using Next = int(*) parameters;                                                    \
        static const Next next = reinterpret_cast<Next>(::dlsym(RTLD_NEXT, #name));        \
        return next arguments;                                                             \
    }

SEDIMARK_FAIL_OPEN(open, (const char* path, int flags, ...), (path, flags, mode))
SEDIMARK_FAIL_OPEN(open64, (const char* path, int flags, ...), (path, flags, mode))
SEDIMARK_FAIL_OPEN(openat, (int directory, const char* path, int flags, ...), (directory, path, flags, mode))
SEDIMARK_FAIL_OPEN(openat64, (int directory, const char* path, int flags, ...), (directory, path, flags, mode))

// The checked forms that _FORTIFY_SOURCE calls (no mode).
extern "C" int __open_2(const char* path, int flags)
{
    return open(path, flags);
}
extern "C" int __open64_2(const char* path, int flags)
{
    return open64(path, flags);
}
extern "C" int __openat_2(int directory, const char* path, int flags)
{
    return openat(directory, path, flags);
}
extern "C" int __openat64_2(int directory, const char* path, int flags)
{
    return openat64(directory, path, flags);
}

// Loaded into the program under test (LD_PRELOAD): makes the process run out
// of file descriptors at a chosen point, the same on every run. Each call
// that makes a descriptor (open, openat, creat, fopen, dup, F_DUPFD, pipe2,
// socket, eventfd, memfd_create, inotify_init1, epoll_create1) is counted;
// from the one numbered SEDIMARK_TEST_DESCRIPTORS_FROM on (1 is the first),
// every such call fails with EMFILE, as at a descriptor limit that nothing
// frees again. The count of all such calls is written at exit to the file
// SEDIMARK_TEST_DESCRIPTORS_COUNT, when that is set.
//
// The process keeps its real descriptors: a sanitizer's runtime, which opens
// a pipe of its own while it checks an object, still works. (`pipe` itself
// is left alone for the same reason: the program makes its pipes with
// pipe2.) Built without sanitizers: it is loaded before their runtime.

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

std::atomic<long> calls{0};

long failFrom()
{
    static const long from = [] {
        const char* text = std::getenv("SEDIMARK_TEST_DESCRIPTORS_FROM");
        return text ? std::atol(text) : 0L;
    }();
    return from;
}

// Counts one call; true when it is to fail (errno is then EMFILE).
bool refused()
{
    const long number = ++calls;
    const long from = failFrom();
    if (from > 0 && number >= from) {
        errno = EMFILE;
        return true;
    }
    return false;
}

template <typename Function>
Function next(const char* name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// The mode argument of an open that creates a file.
mode_t modeOf(int flags, va_list arguments)
{
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

struct CountAtExit {
    ~CountAtExit()
    {
        const char* path = std::getenv("SEDIMARK_TEST_DESCRIPTORS_COUNT");
        if (!path)
            return;
        char text[32];
        const int length = std::snprintf(text, sizeof text, "%ld\n", calls.load());
        using Open = int (*)(const char*, int, ...);
        const int fd = next<Open>("open")(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd >= 0) {
            if (::write(fd, text, static_cast<size_t>(length)) < 0) {
            }
            ::close(fd);
        }
    }
} countAtExit;

}  // namespace

// An open with the mode argument of one that creates a file: `params` are
// the parameters up to the flags, `call` the arguments handed on.
#define SEDIMARK_OPEN_LIKE(name, params, call)        \
    extern "C" int name params                        \
    {                                                 \
        va_list arguments;                            \
        va_start(arguments, flags);                   \
        const mode_t mode = modeOf(flags, arguments); \
        va_end(arguments);                            \
        if (refused())                                \
            return -1;                                \
        return next<decltype(&name)>(#name) call;     \
    }
SEDIMARK_OPEN_LIKE(open, (const char* path, int flags, ...), (path, flags, mode))
SEDIMARK_OPEN_LIKE(open64, (const char* path, int flags, ...), (path, flags, mode))
SEDIMARK_OPEN_LIKE(openat, (int directory, const char* path, int flags, ...), (directory, path, flags, mode))
SEDIMARK_OPEN_LIKE(openat64, (int directory, const char* path, int flags, ...), (directory, path, flags, mode))
#undef SEDIMARK_OPEN_LIKE

#define SEDIMARK_FCNTL_LIKE(name)                                                   \
    extern "C" int name(int fd, int command, ...)                                   \
    {                                                                               \
        va_list arguments;                                                          \
        va_start(arguments, command);                                               \
        void* argument = va_arg(arguments, void*);                                  \
        va_end(arguments);                                                          \
        if ((command == F_DUPFD || command == F_DUPFD_CLOEXEC) && refused())        \
            return -1;                                                              \
        return next<int (*)(int, int, ...)>(#name)(fd, command, argument);          \
    }
SEDIMARK_FCNTL_LIKE(fcntl)
SEDIMARK_FCNTL_LIKE(fcntl64)
#undef SEDIMARK_FCNTL_LIKE

extern "C" int creat(const char* path, mode_t mode)
{
    if (refused())
        return -1;
    return next<int (*)(const char*, mode_t)>("creat")(path, mode);
}

extern "C" FILE* fopen(const char* path, const char* mode)
{
    if (refused())
        return nullptr;
    return next<FILE* (*)(const char*, const char*)>("fopen")(path, mode);
}

extern "C" FILE* fopen64(const char* path, const char* mode)
{
    if (refused())
        return nullptr;
    return next<FILE* (*)(const char*, const char*)>("fopen64")(path, mode);
}

extern "C" int dup(int fd)
{
    if (refused())
        return -1;
    return next<int (*)(int)>("dup")(fd);
}

extern "C" int pipe2(int fds[2], int flags)
{
    if (refused())
        return -1;
    return next<int (*)(int*, int)>("pipe2")(fds, flags);
}

extern "C" int socket(int domain, int type, int protocol)
{
    if (refused())
        return -1;
    return next<int (*)(int, int, int)>("socket")(domain, type, protocol);
}

extern "C" int eventfd(unsigned int initial, int flags)
{
    if (refused())
        return -1;
    return next<int (*)(unsigned int, int)>("eventfd")(initial, flags);
}

extern "C" int memfd_create(const char* name, unsigned int flags)
{
    if (refused())
        return -1;
    return next<int (*)(const char*, unsigned int)>("memfd_create")(name, flags);
}

extern "C" int inotify_init1(int flags)
{
    if (refused())
        return -1;
    return next<int (*)(int)>("inotify_init1")(flags);
}

extern "C" int epoll_create1(int flags)
{
    if (refused())
        return -1;
    return next<int (*)(int)>("epoll_create1")(flags);
}

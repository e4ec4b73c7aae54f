// Loaded into the program under test (LD_PRELOAD): raises the signal named
// by SEDIMARK_TEST_SIGNAL at the first moment of main, before main runs any
// of its own code, and leaves the file SEDIMARK_TEST_MARKER to show that it
// did. The program's static initialisers have run; nothing else has.

#include <csignal>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

using Main = int (*)(int, char**, char**);
using Start = int (*)(Main, int, char**, void (*)(), void (*)(), void (*)(), void*);

Main programMain = nullptr;

int raisingMain(int argc, char** argv, char** envp)
{
    if (const char* marker = std::getenv("SEDIMARK_TEST_MARKER")) {
        const int fd = ::open(marker, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd >= 0)
            ::close(fd);
    }
    if (const char* number = std::getenv("SEDIMARK_TEST_SIGNAL"))
        ::raise(std::atoi(number));
    return programMain(argc, argv, envp);
}

} // namespace

extern "C" int __libc_start_main(Main main, int argc, char** argv, void (*init)(), void (*fini)(),
                                 void (*loaderFini)(), void* stackEnd)
{
    const Start start = reinterpret_cast<Start>(::dlsym(RTLD_NEXT, "__libc_start_main"));
    programMain = main;
    return start(raisingMain, argc, argv, init, fini, loaderFini, stackEnd);
}

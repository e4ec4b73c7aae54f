// A program that its caller cannot signal, for the tests of what a run does
// with a process that refuses the signal: installed set-uid root and
// started by another user, it takes root as every user id of its own (as a
// set-uid helper such as su does), moves to a process group of its own and
// sleeps the whole seconds of its first argument.
//   refusing_helper <seconds>          - the above
//   refusing_helper <seconds> --check  - status 0 when it runs as root, 4
//                                        otherwise (a file system mounted
//                                        nosuid), without sleeping
// Status 2 for wrong arguments, 3 when root cannot be taken.

#include <cstdlib>
#include <cstring>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    if (::setuid(0) != 0)
        return 3;
    if (argc > 2 && std::strcmp(argv[2], "--check") == 0)
        return ::getuid() == 0 && ::geteuid() == 0 ? 0 : 4;
    ::setpgid(0, 0);
    ::sleep(static_cast<unsigned>(std::atoi(argv[1])));
    return 0;
}

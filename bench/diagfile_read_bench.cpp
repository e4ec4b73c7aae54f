// Reads one diagnostics file whole, as the driver does, and reports what it
// read and how long that took.
//
// Usage: diagfile_read_bench [--no-release] <diagnostics file>
// With --no-release the process ends right after the report, leaving the
// objects to the end of the process (so that its time is the reading alone).

#include "diagnostics/M_InputTarn.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    bool release = true;
    if (argc > 1 && std::strcmp(argv[1], "--no-release") == 0) {
        release = false;
        --argc;
        ++argv;
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s [--no-release] <diagnostics file>\n", argv[0]);
        return 2;
    }
    auto start = std::chrono::steady_clock::now();
    U_RefPtr<M_InputTarn> input = readErrorFilePath(argv[1]);
    auto read = std::chrono::steady_clock::now();
    if (!input.isSet()) {
        std::fprintf(stderr, "the file was rejected\n");
        return 1;
    }
    long diagnostics = static_cast<long>(input->diagnosticsEnd() - input->diagnosticsBegin());
    long records = static_cast<long>(input->suppressionRecordsEnd() - input->suppressionRecordsBegin());
    if (!release) {
        std::printf("%ld diagnostics, %ld suppression records; read %.3f s\n", diagnostics, records,
                    std::chrono::duration<double>(read - start).count());
        std::fflush(stdout);
        std::_Exit(0);
    }
    input = U_RefPtr<M_InputTarn>();
    auto released = std::chrono::steady_clock::now();
    std::printf("%ld diagnostics, %ld suppression records; read %.3f s, released %.3f s\n", diagnostics, records,
                std::chrono::duration<double>(read - start).count(),
                std::chrono::duration<double>(released - read).count());
    return 0;
}

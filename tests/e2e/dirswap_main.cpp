// The sedimark program with a hook in its write-back: the first time it has
// locked a diagnostics file in a directory named "swap", that directory is
// renamed to "swap.moved" and a new "swap" holding a file of the same name
// (the bytes "decoy") takes its place, as another program could do between
// the lock and the rename. Not installed, not a user's option.

#include "driver/run/SedimarkDriver.h"
#include "platform/FatalSignals.h"
#include "platform/RewriteObserver.h"

#include <atomic>
#include <cstdio>
#include <string>
#include <sys/stat.h>

__attribute__((constructor(101))) static void installFatalSignalHandlersFirst()
{
    installSignalHandlers(fatalSignalHandler);
}

namespace {

std::atomic<bool> swapped{false};

void swapDirectory(const char* step, const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (std::string(step) != "locked" || slash == std::string::npos)
        return;
    const std::string directory = path.substr(0, slash);
    if (directory.size() < 5 || directory.compare(directory.size() - 5, 5, "/swap") != 0 || swapped.exchange(true))
        return;
    if (std::rename(directory.c_str(), (directory + ".moved").c_str()) != 0 || ::mkdir(directory.c_str(), 0755) != 0)
        return;
    if (std::FILE* decoy = std::fopen(path.c_str(), "wb")) {
        std::fputs("decoy", decoy);
        std::fclose(decoy);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    setRewriteObserver(swapDirectory);
    SedimarkDriver driver(2000);
    return runSedimark(driver, argc, argv);
}

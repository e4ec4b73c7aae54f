// A small program around the run frame, for the frame's end-to-end tests:
// it binds its own run and usage operations the way a driver does. The run
// prints "run", then one line per source file ("file", the path as named,
// the full path, the output directory), then the values of option `remark`
// and, when FRAME_TEST_SHOW_LIMIT is set, the soft data-size limit of the
// process. FRAME_TEST_ACTION makes it fail on purpose: segv, abort, term,
// int, fpe, ill (raise that signal), user, internal, assert, std, alloc,
// unknown, config (throw that kind of error) or status=N (return N).

#include "config/commandline/C_CmdArgs.h"
#include "config/errors/ConfigurationErrors.h"
#include "config/commandline/C_OrphanFileHandler.h"
#include "config/options/C_Options.h"
#include "config/frame/QL_App.h"
#include "config/frame/RunApplication.h"
#include "core/NumberText.h"
#include "core/U_Exception.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <new>
#include <stdexcept>
#include <string>

namespace {

const char* const testBanner = "Frame test program 1.0\n";

// The "Max data size" line of the process's limits, as the kernel shows it.
std::string dataLimitLine()
{
    std::ifstream limits("/proc/self/limits");
    std::string line;
    while (std::getline(limits, line))
        if (line.compare(0, 13, "Max data size") == 0) return line;
    return "unknown";
}

class TestDriver {
public:
    int run(U_RefPtr<C_CmdArgs> cmdArgs, C_OrphanFileHandler& files)
    {
        std::cout << "run" << std::endl;
        for (const C_OrphanFileHandler::Entry& entry : files)
            std::cout << "file " << entry.first.givenPath() << " " << entry.first.fullPath() << " "
                      << entry.second << std::endl;
        C_Options* options = cmdArgs->options();
        for (const std::string& remark : options->remark()) std::cout << "remark " << remark << std::endl;
        if (std::getenv("FRAME_TEST_SHOW_LIMIT")) std::cout << dataLimitLine() << std::endl;
        return act(std::getenv("FRAME_TEST_ACTION") ? std::getenv("FRAME_TEST_ACTION") : "");
    }

    void usage() { std::cerr << "usage: frame_testprog PRODUCT [options] files" << std::endl; }

private:
    int act(const std::string& action)
    {
        if (action == "segv") std::raise(SIGSEGV);
        if (action == "abort") std::abort();
        if (action == "term") std::raise(SIGTERM);
        if (action == "int") std::raise(SIGINT);
        if (action == "fpe") std::raise(SIGFPE);
        if (action == "ill") std::raise(SIGILL);
        if (action == "user") throw U_UserException("user trouble");
        if (action == "internal") throw U_Exception();
        if (action == "assert") throw U_AssertException();
        if (action == "std") throw std::runtime_error("std trouble");
        if (action == "alloc") throw std::bad_alloc();
        if (action == "unknown") throw 42;
        if (action == "config") throw C_ConfigurationException(12, "\nERROR: config trouble\n\n");
        if (action.compare(0, 7, "status=") == 0) return stringToInt(action.substr(7));
        return 0;
    }
};

} // namespace

int main(int argc, char** argv)
{
    TestDriver driver;
    U_RefPtr<QL_App> app(new QL_AppMbrCall<TestDriver, C_OrphanFileHandler>(
        testBanner, &driver, &TestDriver::run, nullptr, &TestDriver::usage));
    return runApplication(argc - 1, argv + 1, app);
}

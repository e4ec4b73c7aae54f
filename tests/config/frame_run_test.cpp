// The run frame driven from outside: product selection, banner, exit
// statuses and the exact texts of every error on the right stream.

#include "frame_harness.h"

#include "platform/MemoryLimit.h"

#include <fstream>
#include <string>

using FrameRunTest = FrameTest;

// Each case is a separate process run; a bad or missing product word gives status 10, with the
// error and usage on stderr.
TEST_F(FrameRunTest, ProductErrorsEndWithStatus10AndUsage)
{
    // In the second case the banner reaches stdout before the product check fails, so -version is
    // acted on first. In the last case -ver is taken as the product word and prints nothing.
    struct Case {
        std::vector<std::string> args;
        std::string out, err;
    } cases[] = {
        {{}, "", "ERROR: No product name specified.\n" + frameUsage()},
        {{"KVCP", "-version"}, frameBanner(), "ERROR: Invalid product name specified.\n" + frameUsage()},
        {{"KVCPPX"}, "", "ERROR: Invalid product name specified.\n" + frameUsage()},
        {{"-ver"}, "", "ERROR: Invalid product name specified.\n" + frameUsage()},  // the product word is skipped
    };
    for (const Case& c : cases) {
        FrameRun r = run(c.args);
        EXPECT_EQ(r.status, 10);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
    }
}

// Directories, the .exe suffix and letter case are dropped from the first argument before
// matching, and KVCP+ is accepted like KVCPP. The file line shows the given name, the full path
// and the output directory, which defaults to work.
TEST_F(FrameRunTest, ProductWordIsTheStemOfTheFirstArgument)
{
    for (const char* word : {"KVCPP", "kvcpp", "KvCpP", "KVCP+", "C:\\tools\\KVCPP.exe", "/opt/kv/bin/kvcp+.exe"}) {
        FrameRun r = run({word, "a.c"});
        EXPECT_EQ(r.status, 0) << word;
        EXPECT_EQ(r.err, "") << word;
        EXPECT_EQ(r.out, "run\nfile a.c " + work + "/a.c " + work + "\n") << word;
    }
}

TEST_F(FrameRunTest, BinDirectoryVariableMustBeSetAndNotEmpty)
{
    const std::string text = "\nERROR: KVCPPBIN environment variable not found\n" + frameUsage();
    // Unset and empty must give the same text, status 10 and no stdout.
    env.erase("KVCPPBIN");
    FrameRun unset = run({"KVCPP", "a.c"});
    EXPECT_EQ(unset.status, 10);
    EXPECT_EQ(unset.out, "");
    EXPECT_EQ(unset.err, text);
    env["KVCPPBIN"] = "";
    FrameRun empty = run({"KVCPP", "a.c"});
    EXPECT_EQ(empty.status, 10);
    EXPECT_EQ(empty.err, text);
}

TEST_F(FrameRunTest, BannerIsWrittenAtMostOnce)
{
    // The banner appears once however many words ask for it, and -VER shows that the comparison
    // ignores case.
    FrameRun r = run({"KVCPP", "-VER", "-version", "-verbose-ish"});
    EXPECT_EQ(r.out, frameBanner() + "run\n");
    FrameRun viaOption = run({"KVCPP", "-ver+"});
    EXPECT_EQ(viaOption.out, frameBanner() + "run\n");
    writeConfig("-version\n");
    FrameRun fromConfig = run({"KVCPP"});
    EXPECT_EQ(fromConfig.out, frameBanner() + "run\n");
    // The configuration file still holds -version here, and -ver- does not suppress the banner.
    FrameRun off = run({"KVCPP", "-ver-"});  // "-ver" prints before any option is read
    EXPECT_EQ(off.out, frameBanner() + "run\n");
    // Cleared so the last run gets no -version from the configuration file; -ve is too short to
    // print a banner.
    writeConfig("");
    FrameRun none = run({"KVCPP", "-ve"});
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.out, "run\n");
}

// FRAME_TEST_ACTION picks what the test program does after printing its file list, so stdout is
// the same in every case. User, internal and assert failures give 18; std, allocation and unknown
// exceptions give 19 with the contact lines; configuration errors give 12 with usage; status=N
// passes N through.
TEST_F(FrameRunTest, ErrorsFromTheRunBecomeStatusesAndTexts)
{
    struct Case {
        const char* action;
        int status;
        std::string err;
    } cases[] = {
        {"user", 18, "user trouble\n"},
        {"internal", 18, "An internal exception occured: don't know cause\n"},
        {"assert", 18, ""},
        {"std", 19, "A system exception (std trouble) was detected.\n" + frameContactLines()},
        {"alloc", 19, "A system allocation exception (: std::bad_alloc) was detected.\n" + frameContactLines()},
        {"unknown", 19, "An unrecognised exception was detected.\n" + frameContactLines()},
        {"config", 12, "\nERROR: config trouble\n\n" + frameUsage()},
        {"status=0", 0, ""},
        {"status=3", 3, ""},
        {"status=1", 1, ""},
    };
    for (const Case& c : cases) {
        // Overwriting the one map entry means each run sees only its own action.
        env["FRAME_TEST_ACTION"] = c.action;
        FrameRun r = run({"KVCPP", "x.c"});
        EXPECT_EQ(r.status, c.status) << c.action;
        EXPECT_EQ(r.out, "run\nfile x.c " + work + "/x.c " + work + "\n") << c.action;
        EXPECT_EQ(r.err, c.err) << c.action;
    }
}

TEST_F(FrameRunTest, FatalSignalsEndWithMessageAndStatus19)
{
    struct Case {
        const char* action;
        const char* name;
    } cases[] = {
        {"segv", "SIGSEGV"}, {"abort", "SIGABRT"}, {"term", "SIGTERM"},
        {"int", "SIGINT"},   {"fpe", "SIGFPE"},    {"ill", "SIGILL"},
    };
    for (const Case& c : cases) {
        env["FRAME_TEST_ACTION"] = c.action;
        // No file is named, so stdout holds only run.
        FrameRun r = run({"KVCPP"});
        EXPECT_EQ(r.status, 19) << c.action;
        EXPECT_EQ(r.out, "run\n") << c.action;
        EXPECT_EQ(r.err, std::string("Caught signal: (") + c.name + ")\nPlease contact Ondrel.\n") << c.action;
    }
}

// An unknown argument is reported and the run goes on with status 0, but once -eica is given the
// run ends with status 10. -xyzzy comes before -eica yet is fatal too, so the decision falls after
// all words are read, and both unknown words are reported first.
TEST_F(FrameRunTest, UnknownArgumentIsReportedOrFatalWithErrorInvalidCfgArg)
{
    FrameRun reported = run({"KVCPP", "-xyzzy", "a.c"});
    EXPECT_EQ(reported.status, 0);
    EXPECT_EQ(reported.err, "\nERROR: Unknown argument: -xyzzy\n\n");
    EXPECT_EQ(reported.out, "run\nfile a.c " + work + "/a.c " + work + "\n");

    FrameRun fatal = run({"KVCPP", "-xyzzy", "-eica", "-xother", "a.c"});
    EXPECT_EQ(fatal.status, 10);
    EXPECT_EQ(fatal.out, "");
    EXPECT_EQ(fatal.err, "\nERROR: Unknown argument: -xyzzy\n\n\nERROR: Unknown argument: -xother\n\n" + frameUsage());
}

// Neither the -echo from the configuration file nor the one on the command line prints, so the
// temporary directory is looked up before any option is read. The status is 18 and no usage
// follows.
TEST_F(FrameRunTest, TemporaryDirectoryFailureIsStatus18WithoutUsage)
{
    env["KVCPPTEMPFILES"] = root + "/missing";
    writeConfig("-echo never\n");
    FrameRun r = run({"KVCPP", "-echo", "never-either", "a.c"});
    EXPECT_EQ(r.status, 18);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Error finding temporary directory:\n\tTried directory from environment variable KVCPPTEMPFILES: " +
                         root + "/missing\n\n");
}

#if !defined(__SANITIZE_ADDRESS__)
namespace {
// The machine's physical memory as the memory limit reads it (0 when it
// cannot be queried); only the memory-limit test below, which the sanitizer
// build leaves out, needs it.
std::uint64_t machineMemory()
{
    std::uint64_t bytes = 0;
    physicalMemory(bytes);
    return bytes;
}
} // namespace

TEST_F(FrameRunTest, MemoryLimitFollowsTheDebugKeywords)
{
    // FRAME_TEST_SHOW_LIMIT makes the program print its limits; softLimit takes the first value
    // after the Max data size label, or none when there is no such line.
    env["FRAME_TEST_SHOW_LIMIT"] = "1";
    auto softLimit = [](const std::string& out) {
        std::string::size_type at = out.find("Max data size");
        if (at == std::string::npos) return std::string("none");
        // 13 is the length of the label Max data size.
        std::string rest = out.substr(at + 13);
        std::string::size_type start = rest.find_first_not_of(' ');
        return rest.substr(start, rest.find(' ', start) - start);
    };
    std::string inherited;
    {
        // The test's own soft limit, which the child inherits through sh and env -i, is what
        // noVirtualMemoryLimit must leave unchanged.
        std::ifstream limits("/proc/self/limits");
        std::string line;
        while (std::getline(limits, line))
            if (line.compare(0, 13, "Max data size") == 0) inherited = softLimit(line);
    }
    EXPECT_EQ(softLimit(run({"KVCPP", "-debug", "noVirtualMemoryLimit"}).out), inherited);
    EXPECT_EQ(softLimit(run({"KVCPP", "-debug", "debugVirtualMemoryLimit"}).out), "100663296");
    // Keywords compare exactly: a capital N is another keyword.
    EXPECT_EQ(softLimit(run({"KVCPP", "-debug", "NoVirtualMemoryLimit"}).out),
              std::to_string(processMemoryLimitFor(70, 4194304, machineMemory())));
    // With no keyword the same computed limit applies, so the capitalised keyword above counts as
    // none.
    EXPECT_EQ(softLimit(run({"KVCPP"}).out), std::to_string(processMemoryLimitFor(70, 4194304, machineMemory())));
}
#endif

// Message filter (options `only` and `nomsg`) and quiet files (option
// `quiet`, the command-line file set and the memo).

#include "config/commandline/C_CmdArgs.h"
#include "config/options/C_Options.h"
#include "config/commandline/CommandLineFiles.h"
#include "config/commandline/CommandLineOperations.h"
#include "config/files/FileUtils.h"
#include "config/files/ProductDirectories.h"
#include "config/product/ProductEnvironment.h"
#include "diagnostics/M_Diagnostic.h"
#include "diagnostics/M_MessageFilter.h"
#include "diagnostics/M_QuietFileMemo.h"
#include "diagnostics/M_QuietFiles.h"
#include "diagnostics/U_LocationData.h"
#include "platform/FileSystem.h"

#include <gtest/gtest.h>
#include <map>
#include <utility>

#include <climits>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A bin directory of its own for the product, so that the implicit header
// can be found; removed when the tests end.
class BinDirectory : public testing::Environment {
public:
    // Returns one directory name for the whole process: the lambda runs only on the first call,
    // and every later call returns the same string. The name carries the process id, so two test
    // processes running at once use different directories.
    static const std::string& path()
    {
        static const std::string dir = [] {
            const fs::path p = fs::temp_directory_path() /
                               ("sedimark-filter-" + std::to_string(processId()));
            // This overload of create_directories throws if the directory cannot be made, so a
            // test run without a writable temporary directory stops here.
            fs::create_directories(p);
            return p.string();
        }();
        return dir;
    }
    // Runs before any test and points the bin variable of product "KVCPP" at the directory.
    // TheImplicitHeaderCountsAsNotNamed relies on this to find implicit.h under it.
    void SetUp() override { setEnv(productBinVariable(C_Product("KVCPP")), path().c_str()); }
    void TearDown() override
    {
        // The error_code overload keeps teardown from throwing when the directory is already gone
        // or cannot be removed.
        std::error_code ignored;
        fs::remove_all(path(), ignored);
    }
};

// The namespace-scope initializer registers the environment before main runs, and gtest takes
// ownership of it. The pointer is kept only so the call has somewhere to go.
const testing::Environment* const binDirectory = testing::AddGlobalTestEnvironment(new BinDirectory);

// A command line of the C++ analyser with the given option values.
U_RefPtr<C_CmdArgs> commandLine(const std::vector<std::string>& quiet, bool alwaysFirst = false,
                                std::vector<int> only = {}, std::vector<int> nomsg = {})
{
    // Each call builds a fresh command line for product "KVCPP". Only the quiet, only, nomsg and,
    // on request, debug options are set.
    U_RefPtr<C_CmdArgs> cmd(new C_CmdArgs("KVCPP"));
    C_Options& options = *cmd->options();
    std::vector<U_Filename> files;
    for (const std::string& q : quiet)
        files.push_back(makeFileIdentity(q));
    // Quiet paths go through makeFileIdentity, the same function the tests use for the files they
    // ask about.
    options.quiet().assign(files);
    options.only().assign(only);
    options.nomsg().assign(nomsg);
    if (alwaysFirst) {
        std::string keyword = "always-first";
        // The values form a nullptr-terminated array in argv style. The mutable char* comes from
        // the local string's buffer.
        char* values[] = {&keyword[0], nullptr};
        options.debug().assign(values);
    }
    return cmd;
}

U_LocationHandle locationIn(const std::string& path) { return createLocation(makeFileIdentity(path), 1, 1); }

struct FilterCase {
    std::vector<int> only;
    std::vector<int> nomsg;
    int message;
    bool selected;
};

TEST(MessageFilter, NomsgRejectsAndOnlySelects)
{
    // An empty only list selects every number, including both ends of int. A non-empty only list
    // selects just its members (15 lies between 10 and 20 but is rejected). nomsg rejects even a
    // number that only also names. Repeated and negative numbers behave like any others.
    const std::vector<FilterCase> cases = {
        {{}, {}, 7, true},
        {{}, {}, INT_MIN, true},
        {{}, {}, INT_MAX, true},
        {{10, 20}, {}, 15, false},
        {{10, 20}, {}, 20, true},
        {{10, 20}, {}, 10, true},
        {{7}, {7}, 7, false},
        {{}, {7}, 7, false},
        {{}, {7}, 8, true},
        {{10, 20}, {15}, 15, false},
        {{10, 20}, {15}, 20, true},
        {{10, 10, 10}, {}, 10, true},
        {{-1}, {}, -1, true},
        {{-1}, {}, 1, false},
    };
    for (const FilterCase& c : cases) {
        // A filter is built from the two lists of each case, so no case sees state left by
        // another.
        const M_MessageFilter filter(c.only, c.nomsg);
        EXPECT_EQ(filter.selects(c.message), c.selected)
            << "message " << c.message << " with " << c.only.size() << " only and " << c.nomsg.size() << " nomsg";
    }
}

TEST(MessageFilter, ReadsOnlyAndNomsgOfAnOptionSet)
{
    // Message 20 is named by both lists, and the expectations show nomsg winning. Message 15 is
    // rejected because only is a list of numbers, not a range.
    const U_RefPtr<C_CmdArgs> cmd = commandLine({}, false, {10, 20}, {20});
    const M_MessageFilter filter = M_MessageFilter::fromOptions(*cmd->options());
    EXPECT_TRUE(filter.selects(10));
    EXPECT_FALSE(filter.selects(20));
    EXPECT_FALSE(filter.selects(15));
}

TEST(MessageFilter, SetsAreTakenAtFirstUseAndKept)
{
    // Clears the current command line, so the first call below takes its sets from the command
    // line made current next.
    C_CmdArgs::resetCurrent();
    commandLine({}, false, {10})->makeCurrent();
    // The first call takes only = {10} from the current command line.
    EXPECT_TRUE(isMessageSelected(10));
    EXPECT_FALSE(isMessageSelected(11));

    // A new current command line with only = {11} does not change the answers: 10 is still
    // selected and 11 still rejected.
    commandLine({}, false, {11})->makeCurrent();
    EXPECT_TRUE(isMessageSelected(10));
    EXPECT_FALSE(isMessageSelected(11));
    // The diagnostic form keeps sets of its own, taken at its own first call.
    EXPECT_TRUE(isDiagnosticSelected(U_RefPtr<M_Diagnostic>(new M_Diagnostic(11))));
    // Message 10 is rejected here, which shows this call used only = {11}, the current sets at its
    // first call, not the {10} that isMessageSelected kept.
    EXPECT_FALSE(isDiagnosticSelected(U_RefPtr<M_Diagnostic>(new M_Diagnostic(10))));
    commandLine({}, false, {10})->makeCurrent();
    // After {10} is made current again, the diagnostic form still selects 11.
    EXPECT_TRUE(isDiagnosticSelected(U_RefPtr<M_Diagnostic>(new M_Diagnostic(11))));
    // A null diagnostic is never selected.
    EXPECT_FALSE(isDiagnosticSelected(U_RefPtr<M_Diagnostic>()));
    // Clears the current command line so later tests start with none.
    C_CmdArgs::resetCurrent();
}

struct QuietCase {
    std::vector<std::string> quiet;
    std::string file;
    bool matches;
};

TEST(QuietFiles, MatchesFileListByPathPrefixIgnoringCase)
{
    // Matching compares characters without regard to letter case, not path components. So
    // "/zq/src/lib" matches "/zq/src/library/c.c", and "/zq/src/h.c" matches "h.cc". A file
    // shorter than the quiet entry never matches, and an empty quiet list matches nothing.
    const std::vector<QuietCase> cases = {
        {{"/zq/src/lib"}, "/zq/src/lib/a.c", true},
        {{"/ZQ/CASE"}, "/zq/case/b.c", true},
        {{"/zq/src/lib"}, "/zq/src/library/c.c", true}, // no separator boundary
        {{"/zq/src/lib/deeper"}, "/zq/src/lib", false},
        {{"/zq/other"}, "/zq/src/d.c", false},
        {{"/zq/other", "/zq/src"}, "/zq/src/e.c", true},
        {{}, "/zq/src/f.c", false},
        {{"/zq/src/G.c"}, "/ZQ/SRC/g.C", true},
        {{"/zq/src/h.c"}, "/zq/src/h.cc", true},
        {{"/zq/src/i.cc"}, "/zq/src/i.c", false},
    };
    for (const QuietCase& c : cases) {
        const U_RefPtr<C_CmdArgs> cmd = commandLine(c.quiet);
        EXPECT_EQ(matchesFileList(cmd.get(), makeFileIdentity(c.file)), c.matches) << c.file;
    }
    // A command line for another product name, with no quiet option assigned, matches nothing.
    const U_RefPtr<C_CmdArgs> unknownProduct(new C_CmdArgs("NOPRODUCT"));
    EXPECT_FALSE(matchesFileList(unknownProduct.get(), makeFileIdentity("/zq/src/a.c")));
    // A null command line matches nothing.
    EXPECT_FALSE(matchesFileList(nullptr, makeFileIdentity("/zq/src/a.c")));
    // An empty filename matches nothing, even against "/", a prefix that would match any absolute
    // path.
    EXPECT_FALSE(matchesFileList(commandLine({"/"}).get(), U_Filename()));
}

TEST(QuietFiles, AFileNamedOnTheCommandLineIsNeverQuiet)
{
    // The command-line file set is shared by the free functions below. It is cleared before and
    // after the test so other tests do not see named.c.
    clearCommandLineFiles();
    const U_RefPtr<C_CmdArgs> cmd = commandLine({"/zq/cl"});
    const U_Filename named = makeFileIdentity("/zq/cl/named.c");
    addCommandLineFile(named);
    // matchesFileList looks only at the quiet list and answers true for a named file.
    // cachedFileListMatch leaves out files named on the command line.
    EXPECT_TRUE(matchesFileList(cmd.get(), named));
    EXPECT_FALSE(cachedFileListMatch(cmd.get(), named));
    // A file under the same quiet directory that was not named stays quiet.
    EXPECT_TRUE(cachedFileListMatch(cmd.get(), makeFileIdentity("/zq/cl/other.c")));
    // Named in other letter case, it is the same file.
    EXPECT_FALSE(cachedFileListMatch(cmd.get(), makeFileIdentity("/ZQ/CL/NAMED.C")));
    clearCommandLineFiles();
}

TEST(QuietFiles, TheImplicitHeaderCountsAsNotNamed)
{
    clearCommandLineFiles();
    // The quiet list is the bin directory itself, so the implicit header lies under a quiet
    // prefix.
    const U_RefPtr<C_CmdArgs> cmd = commandLine({BinDirectory::path()});
    const U_Filename header = fileIdentityOfPath(joinPath(BinDirectory::path(), "implicit.h"));
    // ASSERT stops the test if the header is elsewhere, because the rest of the test depends on
    // this path.
    ASSERT_EQ(implicitHeader(cmd.get(), 0).file, header);
    addCommandLineFile(header);
    // The header was added as a named file, yet it is still quiet.
    EXPECT_TRUE(cachedFileListMatch(cmd.get(), header));
    clearCommandLineFiles();
}

TEST(QuietFiles, TheMemoOutlivesOptionChangesUnlessAlwaysFirstIsGiven)
{
    // One file is asked about through four command lines. The expectations show that the
    // remembered answer is shared between command lines.
    const U_Filename file = makeFileIdentity("/zq/memo/m.c");
    const U_RefPtr<C_CmdArgs> quiet = commandLine({"/zq/memo"});
    const U_RefPtr<C_CmdArgs> loud = commandLine({});
    const U_RefPtr<C_CmdArgs> loudAlways = commandLine({}, true);
    const U_RefPtr<C_CmdArgs> quietAlways = commandLine({"/zq/memo"}, true);

    // The first question computes true and remembers it.
    EXPECT_TRUE(cachedFileListMatch(quiet.get(), file));
    EXPECT_TRUE(cachedFileListMatch(loud.get(), file)); // answered by the memo
    // With always-first the answer is computed afresh from the loud list, so it is false.
    EXPECT_FALSE(cachedFileListMatch(loudAlways.get(), file));
    // Computed afresh from the quiet list: true.
    EXPECT_TRUE(cachedFileListMatch(quietAlways.get(), file));
    EXPECT_FALSE(cachedFileListMatch(loudAlways.get(), file));
    // Nothing was remembered while "always-first" was given.
    EXPECT_FALSE(cachedFileListMatch(loud.get(), file));
    EXPECT_FALSE(cachedFileListMatch(quiet.get(), file)); // remembered again
    // An empty filename is never quiet, even for a command line that has a quiet list.
    EXPECT_FALSE(cachedFileListMatch(quiet.get(), U_Filename()));
}

TEST(QuietFiles, LocationAndProcessWideForms)
{
    // No command line is current, so the one-argument form has no quiet list to consult.
    C_CmdArgs::resetCurrent();
    const U_LocationHandle inQuiet = locationIn("/zq/forms/a.c");
    EXPECT_FALSE(isQuietFile(inQuiet)); // no command line yet
    const U_RefPtr<C_CmdArgs> cmd = commandLine({"/zq/forms"});
    cmd->makeCurrent();
    EXPECT_TRUE(isQuietFile(inQuiet));
    // The same location against an explicit command line, independent of which one is current.
    EXPECT_TRUE(isQuietFile(cmd.get(), inQuiet));
    // The filename form gives the same answer as the location form.
    EXPECT_TRUE(isQuietFile(locationFilename(inQuiet)));
    EXPECT_FALSE(isQuietFile(locationIn("/zq/elsewhere/b.c")));
    // A diagnostic without a location is not quiet.
    EXPECT_FALSE(isQuietFile(U_LocationHandle()));
    EXPECT_FALSE(isQuietFile(cmd.get(), U_LocationHandle()));
    // A null command line never makes a location quiet.
    EXPECT_FALSE(isQuietFile(nullptr, inQuiet));
    C_CmdArgs::resetCurrent();
}

// The full and given paths are the same string, so the memo slot depends only on this one path.
U_Filename file(const std::string& path) { return U_Filename(path, path); }

// Two files whose full paths map to one memo slot. Searching for a partner
// of a fixed file can fail for ever (allocation strides may skip residues),
// but among slotCount + 1 distinct files two always share a slot.
std::pair<U_Filename, U_Filename> sameSlotPair(const std::string& stem)
{
    // Maps each slot already seen to the first file that landed in it.
    std::map<std::size_t, U_Filename> bySlot;
    for (std::size_t i = 0; i <= M_QuietFileMemo::slotCount; ++i) {
        const U_Filename f = file("/memo/" + stem + "-" + std::to_string(i) + ".c");
        const auto inserted = bySlot.emplace(M_QuietFileMemo::slotOf(f), f);
        // emplace fails when the slot is already taken. The pair returned is the earlier file of
        // that slot and the new one.
        if (!inserted.second) return {inserted.first->second, f};
    }
    // Reached only if slotOf gave more than slotCount distinct slots. The fallback pair keeps the
    // test running but need not share a slot.
    ADD_FAILURE() << "no two files share a slot";
    return {file("/memo/" + stem + "-a.c"), file("/memo/" + stem + "-b.c")};
}

TEST(QuietFileMemo, AnswersARepeatedFileFromTheMemo)
{
    M_QuietFileMemo memo;
    int calls = 0;
    const U_Filename a = file("/memo/a.c");
    // The first lookup calls the computation and remembers its true.
    EXPECT_TRUE(memo.lookup(a, false, [&] { ++calls; return true; }));
    // The second lookup is answered from the memo. Its lambda is not called, so the answer stays
    // true although the lambda would return false.
    EXPECT_TRUE(memo.lookup(a, false, [&] { ++calls; return false; }));
    EXPECT_EQ(calls, 1);
    // The same file named in other letter case is the same entry.
    EXPECT_TRUE(memo.lookup(file("/MEMO/A.C"), false, [&] { ++calls; return false; }));
    // The count is still 1, which confirms that the upper-case name hit the same entry.
    EXPECT_EQ(calls, 1);
}

TEST(QuietFileMemo, AlwaysComputesAfreshAndLeavesNothingBehind)
{
    M_QuietFileMemo memo;
    int calls = 0;
    const U_Filename a = file("/memo/always.c");
    // With always set, each lookup calls the computation and returns what it gives.
    EXPECT_TRUE(memo.lookup(a, true, [&] { ++calls; return true; }));
    EXPECT_FALSE(memo.lookup(a, true, [&] { ++calls; return false; }));
    EXPECT_EQ(calls, 2);
    // Nothing was kept under the file, so the next plain question computes.
    EXPECT_TRUE(memo.lookup(a, false, [&] { ++calls; return true; }));
    EXPECT_EQ(calls, 3);
    // A remembered answer is not served while always is given.
    EXPECT_FALSE(memo.lookup(a, true, [&] { ++calls; return false; }));
    EXPECT_EQ(calls, 4);
}

TEST(QuietFileMemo, AnEmptyFileIsNeverQuiet)
{
    M_QuietFileMemo memo;
    bool called = false;
    // In both modes an empty filename returns false before the computation is called.
    EXPECT_FALSE(memo.lookup(U_Filename(), false, [&] { called = true; return true; }));
    EXPECT_FALSE(memo.lookup(U_Filename(), true, [&] { called = true; return true; }));
    EXPECT_FALSE(called);
}

TEST(QuietFileMemo, FilesOfOneSlotPushEachOtherOut)
{
    M_QuietFileMemo memo;
    const auto [a, b] = sameSlotPair("slot");
    int calls = 0;
    // Stores true for a in the shared slot.
    memo.lookup(a, false, [&] { ++calls; return true; });
    // b computes false and takes the slot from a.
    memo.lookup(b, false, [&] { ++calls; return false; });
    // a is no longer remembered, so its computation runs again, making three calls in all.
    EXPECT_TRUE(memo.lookup(a, false, [&] { ++calls; return true; }));
    EXPECT_EQ(calls, 3);
}

TEST(QuietFileMemo, AFailedComputationLeavesTheSlotAlone)
{
    M_QuietFileMemo memo;
    const auto [a, b] = sameSlotPair("kept");
    // a's true is remembered in the slot that b also maps to.
    memo.lookup(a, false, [] { return true; });
    // The exception from b's computation passes out of lookup unchanged.
    EXPECT_THROW(memo.lookup(b, false, []() -> bool { throw std::runtime_error("no bin directory"); }),
                 std::runtime_error);
    int calls = 0;
    // a is still answered from the memo without computing, so the throwing lookup did not replace
    // a's entry.
    EXPECT_TRUE(memo.lookup(a, false, [&] { ++calls; return false; }));
    EXPECT_EQ(calls, 0);
}

} // namespace

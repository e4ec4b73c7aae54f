// The program as callers and systems hand it over: SIGCHLD or termination
// signals ignored by the caller, a kernel or profile without pidfd_open, a
// process limit, a pipe of the user's as standard input, a system that
// answers one open with a shortage, a tool of the same name in the working
// directory. The run either does what it does anywhere else, or ends as a
// shortage (status 18, one line, nothing stored); never a tool taken for
// failed, never rows lost with status 0.

#include "e2e_faults.h"

#include <QDir>

#include <algorithm>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace e2e {
namespace {

class Callers : public Faults {
protected:
    // The launcher words: `options` (--ignore N, --refuse-pidfd E), then
    // the program.
    static std::vector<std::string> caller(const std::vector<std::string>& options)
    {
        std::vector<std::string> words = {SEDIMARK_CALLER_BIN};
        words.insert(words.end(), options.begin(), options.end());
        words.push_back("--");
        return words;
    }

    // A tool script in the test's directory.
    std::string tool(const std::string& name, const std::string& body)
    {
        const std::string path = root + "/" + name;
        writeFile(path, body);
        return path;
    }

    // A run that ended as a shortage: status 18, one line naming `reason`,
    // the database as it was (`before`), or none holding a row when there
    // was none ("<missing>").
    void expectShortage(const RunResult& run, const std::string& reason, const std::string& before)
    {
        EXPECT_EQ(run.status, 18) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_NE(run.err.find(reason + " - nothing was stored."), std::string::npos) << run.err;
        expectNothingStored(before);
    }

    void expectNothingStored(const std::string& before)
    {
        if (before != "<missing>") {
            EXPECT_TRUE(bytesOf(database) == before) << "the database changed";
        } else if (bytesOf(database) != "<missing>") {
            EXPECT_EQ(sql("SELECT (SELECT count(*) FROM RF_FileReg) + (SELECT count(*) FROM DT_Suppression);"), "0\n");
        }
    }
};

// The edit of the README: a baseline with two active rows, the file edited
// (two lines on top), the analysis run again, the diff tool run for the
// file. Whatever the caller did to SIGCHLD, and with pidfd_open refused,
// both rows are carried to their new lines.
TEST_F(Callers, AnEditCarriesItsActiveRowsWhateverTheCallerAndSystemHandOver)
{
    const std::string a = src + "/a.c";
    writeFile(a, lines(10));
    writeErr(errOf(a), {{a, 3, 1, 100}, {a, 6, 2, 200}, {a, 8, 1, 300}});
    ASSERT_EQ(sedimark({"-op", out, "-sop", src, a}).status, 0);
    sql("UPDATE DT_Suppression SET SP_State = 1 WHERE SP_Line IN (3, 8);");
    const std::string baseline = readFile(database);
    const std::string kept = root + "/kept";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(kept)));
    writeFile(kept + "/a.c", lines(10));
    writeFile(a, "new 1\nnew 2\n" + lines(10));
    writeErr(errOf(a), {{a, 5, 1, 100}, {a, 8, 2, 200}, {a, 10, 1, 300}});
    const std::string rows = "SELECT SP_Line, SP_State FROM DT_Suppression ORDER BY SP_Line;";

    struct Case {
        const char* name;
        std::vector<std::string> options;
    };
    const Case cases[] = {
        {"as usual", {}},
        {"SIGCHLD ignored", {"--ignore", std::to_string(SIGCHLD)}},
        {"pidfd_open refused: ENOSYS", {"--refuse-pidfd", std::to_string(ENOSYS)}},
        {"pidfd_open refused: EPERM", {"--refuse-pidfd", std::to_string(EPERM)}},
        {"both", {"--ignore", std::to_string(SIGCHLD), "--refuse-pidfd", std::to_string(ENOSYS)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(database, baseline);
        const RunResult run =
            sedimarkVia(caller(c.options), {"-op", out, "-sop", src, "-sdt", "diff " + kept + "/%BB %BF", a});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out.find("ERROR"), std::string::npos) << run.out;
        EXPECT_EQ(sql(rows), "5|1\n8|0\n10|1\n");
    }
}

// nohup, or a background job of a shell: SIGHUP, SIGINT or SIGQUIT ignored
// at the start stays ignored. The identifier command sends it to the run
// while the run works; the run stores every row. Not ignored, the same
// signal ends the run.
TEST_F(Callers, SignalsIgnoredAtTheStartStayIgnored)
{
    const std::vector<std::string> sources = makeSources(3, 4);
    ASSERT_EQ(sedimark(runArgs(sources)).status, 0);
    const std::string all = sql("SELECT count(*) FROM DT_Suppression;");
    ASSERT_NE(all, "0\n");
    struct Case {
        int signal;
        const char* name;
        bool ignored;
    };
    const Case cases[] = {{SIGHUP, "SIGHUP", true}, {SIGINT, "SIGINT", true}, {SIGQUIT, "SIGQUIT", true},
                          {SIGHUP, "SIGHUP", false}, {SIGTERM, "SIGTERM", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.ignored ? " ignored" : " not ignored"));
        QFile::remove(QString::fromStdString(database));
        const std::string ident = tool("ident.sh", "kill -" + std::to_string(c.signal) + " $PPID\necho v1\n");
        const std::vector<std::string> options =
            c.ignored ? std::vector<std::string>{"--ignore", std::to_string(c.signal)} : std::vector<std::string>{};
        const RunResult run = sedimarkVia(caller(options), runArgs(sources, {"-ident", "sh " + ident}));
        if (c.ignored) {
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(run.err, "");
            EXPECT_EQ(sql("SELECT count(*) FROM DT_Suppression;"), all);
        } else {
            EXPECT_EQ(run.status, 19);
            EXPECT_EQ(run.err, std::string("Caught signal: (") + c.name + ")\nPlease contact Ondrel.\n");
            expectNothingStored("<missing>");
        }
    }
}

// The signals a tool starts with ignored are those the caller handed over
// ignored: SIGPIPE and SIGXFSZ, which the run ignores for itself, come back
// to their default unless the caller ignored them too.
TEST_F(Callers, AToolInheritsTheSignalsTheCallerIgnored)
{
    const std::string a = src + "/a.c";
    writeFile(a, lines(5));
    writeErr(errOf(a), {{a, 1, 1, 100}});
    // The identifier is the tool's own mask of ignored signals.
    const std::string ident = tool("ident.sh", "sed -n 's/^SigIgn:[[:space:]]*//p' /proc/$$/status\n");
    struct Case {
        const char* name;
        std::vector<int> ignored;
    };
    const Case cases[] = {
        {"nothing ignored", {}},
        {"SIGPIPE ignored", {SIGPIPE}},
        {"SIGXFSZ ignored", {SIGXFSZ}},
        {"SIGPIPE, SIGXFSZ and SIGHUP ignored", {SIGPIPE, SIGXFSZ, SIGHUP}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(QString::fromStdString(database));
        std::vector<std::string> options;
        for (int signal : c.ignored) options.insert(options.end(), {"--ignore", std::to_string(signal)});
        const RunResult run = sedimarkVia(caller(options), {"-op", out, "-ident", "sh " + ident, a});
        EXPECT_EQ(run.status, 0) << run.err;
        const std::string mask = sql("SELECT FR_Ident FROM RF_FileReg;");
        ASSERT_FALSE(mask.empty());
        const unsigned long long bits = std::stoull(mask, nullptr, 16);
        for (int signal : {SIGPIPE, SIGXFSZ, SIGHUP}) {
            const bool expected = std::find(c.ignored.begin(), c.ignored.end(), signal) != c.ignored.end();
            EXPECT_EQ((bits >> (signal - 1)) & 1u, expected ? 1u : 0u) << "signal " << signal;
        }
    }
}

// The log file is the run's alone: no tool holds it open (nor could write
// to it).
TEST_F(Callers, NoToolHoldsTheLogOpen)
{
    const std::string a = src + "/a.c";
    writeFile(a, lines(5));
    writeErr(errOf(a), {{a, 1, 1, 100}});
    const std::string log = root + "/run.log";
    // The identifier counts the tool's descriptors open on the log.
    const std::string ident = tool("ident.sh", "n=0\nfor f in /proc/$$/fd/*; do\n"
                                               "  [ \"$(readlink \"$f\")\" = '" + log + "' ] && n=$((n + 1))\n"
                                               "done\necho \"held-$n\"\n");
    const RunResult run = sedimark({"-op", out, "-po", "baseline::log=" + log, "-ident", "sh " + ident, a});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(sql("SELECT FR_Ident FROM RF_FileReg;"), "held-0\n");
    EXPECT_EQ(countLogText(readFile(log), "Ident :  held-0"), 1) << readFile(log);
}

// A process limit (RLIMIT_NPROC 1 for an unprivileged user) leaves no
// process for the identifier command: the run is short, not the tool.
TEST_F(Callers, NoProcessForAToolEndsTheRunAsAShortage)
{
    const std::vector<std::string> nobody = asNobody();
    if (nobody.empty())
        GTEST_SKIP() << notAsNobody;
    std::vector<std::string> prefix = nobody;
    // LeakSanitizer needs a process of its own at the exit: not here.
    prefix.insert(prefix.end(), {"/usr/bin/env", "ASAN_OPTIONS=detect_leaks=0", "/usr/bin/prlimit", "--nproc=1"});
    const std::string a = src + "/a.c";
    writeFile(a, lines(5));
    writeErr(errOf(a), {{a, 1, 1, 100}, {a, 2, 1, 200}});
    const std::string ident = tool("ident.sh", "echo v1\n");
    const RunResult first = sedimarkVia(prefix, {"-op", out, "-ident", "sh " + ident, a});
    expectShortage(first, "Cannot start 'sh': " + std::string(std::strerror(EAGAIN)), "<missing>");

    // With a baseline there, a run that needs a diff tool stores nothing.
    QFile::remove(QString::fromStdString(database));
    ASSERT_EQ(sedimarkVia(nobody, {"-op", out, "-sop", src, a}).status, 0);
    const std::string baseline = readFile(database);
    writeFile(a, lines(6));
    const RunResult edit = sedimarkVia(prefix, {"-op", out, "-sop", src, "-sdt", "diff %BF %BF", a});
    expectShortage(edit, "Cannot start 'diff': " + std::string(std::strerror(EAGAIN)), baseline);
}

// The user's own input is a pipe with something typed in it: no tool reads
// it, so the identifier is what the tool says without it.
TEST_F(Callers, AToolNeverReadsWhatTheUserPipedIn)
{
    const std::string a = src + "/a.c";
    writeFile(a, lines(5));
    writeErr(errOf(a), {{a, 1, 1, 100}});
    const std::string ident = tool("ident.sh", "read line; echo \"ident-$line\"\n");
    const std::string typed = "typed-by-user\n";
    const RunResult run = sedimarkWithInput({}, {"-op", out, "-ident", "sh " + ident, a}, &typed);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(sql("SELECT FR_Ident FROM RF_FileReg;"), "ident-\n");
}

// A program named without a slash is looked for on PATH only: the one of
// the same name in the working directory never runs, and the command
// cannot be started, as a missing program cannot: the run stops.
TEST_F(Callers, AProgramInTheWorkingDirectoryIsNeverRun)
{
    const std::string a = src + "/a.c";
    writeFile(a, lines(5));
    writeErr(errOf(a), {{a, 1, 1, 100}});
    const std::string mark = root + "/ran";
    writeFile(work + "/mytool", "#!/bin/sh\ntouch '" + mark + "'\necho v1\n");
    ASSERT_TRUE(QFile::setPermissions(QString::fromStdString(work + "/mytool"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeOther));
    const RunResult run = sedimark({"-op", out, "-po", "baseline::log=-", "-ident", "mytool %BF", a});
    EXPECT_EQ(run.status, 18) << run.err;
    EXPECT_EQ(run.err, "Cannot start 'mytool': No such file or directory - nothing was stored.\n");
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(mark))) << "./mytool ran";
    EXPECT_EQ(countLogText(run.out, "ERROR : ident command failed to start"), 1);
}

// The system answers the open of a diagnostics file with a shortage of its
// own (the whole system out of descriptors, no memory): the run cannot tell
// that file from an unreadable one, so it stores nothing. Any other error
// is the file's, and the run goes on without it.
TEST_F(Callers, AShortageOnOneOpenEndsTheRunWithNothingStored)
{
    const std::string a = src + "/a.c";
    writeFile(a, lines(5));
    writeErr(errOf(a), {{a, 1, 1, 100}});
    struct Case {
        int error;
        bool shortage;
    };
    for (const Case& c : {Case{ENFILE, true}, Case{ENOMEM, true}, Case{EMFILE, true}, Case{EACCES, false}}) {
        SCOPED_TRACE(std::strerror(c.error));
        QFile::remove(QString::fromStdString(database));
        const std::vector<std::string> preload = {
            "/usr/bin/env", std::string("LD_PRELOAD=") + SEDIMARK_SYSCALL_FAULTS_SO,
            "SEDIMARK_FAULT_1=call=open name=a.c.err times=0 errno=" + std::to_string(c.error),
            // The sanitizers' runtime accepts a library loaded before it.
            "ASAN_OPTIONS=verify_asan_link_order=0"};
        const RunResult run = sedimarkVia(preload, {"-op", out, "-po", "baseline::log=-", a});
        if (c.shortage) {
            expectShortage(run, std::strerror(c.error), "<missing>");
        } else {
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(countLogText(run.out, "ERROR : Unable to read in error file"), 1);
        }
    }
}

}  // namespace
}  // namespace e2e

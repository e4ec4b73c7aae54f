// What a tool leaves behind outside its own process group. A process the
// tool moved to a group of its own (a shell's job control, setpgid) ends
// with the run, whether the run ends well or by a signal; a process the
// tool put in a session of its own (setsid) is the tool's business and is
// left running. Each case runs the shipped program with several files, as
// identifier command and as diff tool, and finds the tool's processes by a
// marker in their arguments.

#include "e2e_faults.h"

#include <QDateTime>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QThread>

#include <csignal>
#include <cstdlib>
#include <set>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>

namespace e2e {
namespace {

// The processes, not zombies, whose arguments hold `marker` as one word.
std::vector<long> processesWith(const std::string& marker)
{
    std::vector<long> found;
    QDirIterator entries("/proc", QDir::Dirs | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        entries.next();
        bool number = false;
        const long pid = entries.fileName().toLong(&number);
        if (!number)
            continue;
        const std::string words = readFile("/proc/" + std::to_string(pid) + "/cmdline");
        if (words.find(std::string(1, '\0') + marker + std::string(1, '\0')) == std::string::npos)
            continue;
        const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
        const std::size_t close = stat.rfind(')');
        if (close != std::string::npos && stat.compare(close + 2, 1, "Z") != 0)
            found.push_back(pid);
    }
    return found;
}

// The parent of `pid` (from /proc), -1 when it is gone.
long parentOf(long pid)
{
    const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(stat.substr(close + 2));
    std::string state;
    long parent = -1;
    fields >> state >> parent;
    return parent;
}

// The lowest descriptor number that `pid` has free.
int lowestFreeDescriptor(long pid)
{
    std::set<int> open;
    QDirIterator entries(QString::fromStdString("/proc/" + std::to_string(pid) + "/fd"), QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        entries.next();
        open.insert(entries.fileName().toInt());
    }
    int free = 0;
    while (open.count(free)) ++free;
    return free;
}

class ToolOrphans : public Faults {
protected:
    void SetUp() override
    {
        Faults::SetUp();
        // A number of its own for every test: sleep takes it as seconds.
        marker = "300." + std::to_string(::getpid()) + std::to_string(std::rand() % 100000);
        sources = makeSources(kFiles, 2);
    }

    void TearDown() override
    {
        for (const std::string& each : {marker, marker + "1", marker + "2", marker + "3"})
            for (long pid : processesWith(each)) ::kill(static_cast<pid_t>(pid), SIGKILL);
        Faults::TearDown();
    }

    // A bash script that leaves `leave` (which uses $MARK) behind, then
    // prints `answer`.
    std::string tool(const std::string& name, const std::string& leave, const std::string& answer)
    {
        const std::string path = root + "/" + name + ".sh";
        writeFile(path, "MARK=" + marker + "\n" + leave + "\n" + answer + "\n");
        return path;
    }

    // The options that run `script` for every file: as identifier command
    // on a first run, or as diff tool over a baseline whose files all
    // changed since.
    std::vector<std::string> toolRun(bool identifier, const std::string& script)
    {
        if (identifier)
            return runArgs(sources, {"-ident", "bash " + script + " %BF"});
        EXPECT_EQ(sedimark(runArgs(sources, {"-sop", src})).status, 0);
        for (const std::string& source : sources) writeFile(source, lines(21, "changed"));
        return runArgs(sources, {"-sop", src, "-sdt", "bash " + script + " %BF"});
    }

    static constexpr int kFiles = 6;
    std::string marker;
    std::vector<std::string> sources;
};

// The shell's job control puts the background job in a group of its own;
// setpgid does the same without a shell. The run ends well, and not one of
// them is left.
TEST_F(ToolOrphans, AProcessMovedToAGroupOfItsOwnEndsWithTheRun)
{
    struct Case {
        const char* name;
        const char* leave;
    };
    const Case cases[] = {
        {"set -m", "set -m; sleep $MARK >/dev/null 2>&1 &"},
        {"setpgid", "perl -e 'setpgrp(0, 0); exec \"sleep\", $ARGV[0]' $MARK >/dev/null 2>&1 &"},
        {"setpgid, then a child", "perl -e 'setpgrp(0, 0); exec \"sh\", \"-c\", \"sleep $ARGV[0]; :\"' $MARK >/dev/null 2>&1 &"},
        // A job of a job: the tool's job moves its own two jobs to groups
        // of their own; the tool ends once both run.
        {"a job that starts its own jobs",
         "set -m; bash -c 'set -m; sleep $0 & sleep $0' $MARK >/dev/null 2>&1 &\n"
         "until [ \"$(pgrep -c -P $! -x sleep)\" -ge 2 ]; do sleep 0.01; done"},
    };
    for (bool identifier : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (identifier ? ", identifier command" : ", diff tool"));
            QFile::remove(QString::fromStdString(database));
            for (const std::string& source : sources) writeFile(source, lines(20, "source"));
            // The job is in its group before the tool ends.
            const std::string leave = std::string(c.leave) +
                                      "\nwhile [ \"$(ps -o pgid= -p $! | tr -d ' ')\" = \"$(ps -o pgid= -p $$ | tr -d ' ')\" ]; "
                                      "do sleep 0.01; done";
            const std::string script = tool("leaves", leave, identifier ? "echo v1" : "echo 1a2");
            const RunResult run = sedimarkVia({}, toolRun(identifier, script));
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(sql("SELECT count(*) FROM RF_FileReg;"), std::to_string(kFiles + 1) + "\n");
            EXPECT_EQ(processesWith(marker).size(), 0u);
        }
    }
}

// A signal while the tools' jobs run (the ordinary Ctrl-C of a user whose
// tool has a background job): the run ends with 19 and not one process its
// tools started is left, every try. The signal comes once a tool's jobs
// run with the tool (or its job) as parent: the handler has to wait for the
// killed tool to end before what it moved out is the run's. With no
// descriptor free too (the run's descriptor limit lowered to its lowest
// free number just before the signal).
TEST_F(ToolOrphans, ASignalWhileAToolsJobsRunEndsThemAll)
{
    struct Shape {
        const char* name;
        const char* leave;  // ends in a foreground `sleep ${MARK}1` that hangs
        int jobs;           // processes marked $MARK once it hangs (a job's shell too)
    };
    const Shape jobControl = {"job control", "set -m; sleep $MARK >/dev/null 2>&1 & sleep ${MARK}1", 1};
    const Shape backgroundOnly = {"only the background job moved out",
                                  "set -m; sleep $MARK >/dev/null 2>&1 & set +m; sleep ${MARK}1", 1};
    const Shape nested = {"a job that starts its own jobs",
                          "set -m; bash -c 'set -m; sleep $0 & sleep $0' $MARK >/dev/null 2>&1 & "
                          "until [ \"$(pgrep -c -P $! -x sleep)\" -ge 2 ]; do sleep 0.01; done; sleep ${MARK}1",
                          3};
    struct Case {
        const Shape* shape;
        int signal;
        const char* signalName;
        int tries;
        bool noDescriptorFree;
    };
    const Case cases[] = {
        {&jobControl, SIGTERM, "SIGTERM", 10, false},
        {&jobControl, SIGINT, "SIGINT", 10, false},
        {&jobControl, SIGHUP, "SIGHUP", 10, false},
        {&jobControl, SIGQUIT, "SIGQUIT", 3, false},
        {&backgroundOnly, SIGTERM, "SIGTERM", 5, false},
        {&nested, SIGINT, "SIGINT", 5, false},
        {&jobControl, SIGTERM, "SIGTERM", 5, true},
    };
    // One source and its header: a baseline for the diff tool's runs, whose
    // sources have all changed since (a run ended by a signal stores
    // nothing, so every try finds the same).
    const std::vector<std::string> few = makeSources(1, 2, "j");
    ASSERT_EQ(sedimark(runArgs(few, {"-sop", src})).status, 0);
    for (const std::string& source : few) writeFile(source, lines(21, "changed"));
    const std::string hung = marker + "1";
    for (bool identifier : {true, false}) {
        for (const Case& c : cases) {
            const std::string script = tool("hangs", c.shape->leave, identifier ? "echo v1" : "echo 1a2");
            const std::vector<std::string> args =
                identifier ? runArgs(few, {"-ident", "bash " + script + " %BF"})
                           : runArgs(few, {"-sop", src, "-sdt", "bash " + script + " %BF"});
            for (int attempt = 0; attempt < c.tries; ++attempt) {
                SCOPED_TRACE(std::string(c.shape->name) + ", " + c.signalName +
                             (c.noDescriptorFree ? ", no descriptor free" : "") +
                             (identifier ? ", identifier command" : ", diff tool") + ", try " +
                             std::to_string(attempt + 1));
                QProcess process;
                process.setWorkingDirectory(QString::fromStdString(work));
                process.setStandardOutputFile(QProcess::nullDevice());
                process.start("/usr/bin/env", command(args));
                ASSERT_TRUE(process.waitForStarted());
                const long run = static_cast<long>(process.processId());
                // A tool of the run hangs in its foreground sleep, and all
                // its jobs run, with it or its job as parent.
                auto ready = [&] {
                    for (long foreground : processesWith(hung)) {
                        const long toolPid = parentOf(foreground);
                        if (toolPid <= 0 || parentOf(toolPid) != run)
                            continue;
                        int jobs = 0;
                        for (long job : processesWith(marker)) {
                            const long parent = parentOf(job);
                            jobs += parent == toolPid || (parent > 0 && parentOf(parent) == toolPid);
                        }
                        if (jobs == c.shape->jobs)
                            return true;
                    }
                    return false;
                };
                QElapsedTimer bound;
                bound.start();
                while (!ready() && bound.elapsed() < 120000 && process.state() == QProcess::Running)
                    QThread::msleep(5);
                ASSERT_TRUE(ready()) << "the tool's jobs did not start: "
                                     << process.readAllStandardError().toStdString();
                if (c.noDescriptorFree) {
                    struct rlimit limit {};
                    ASSERT_EQ(::prlimit(static_cast<pid_t>(run), RLIMIT_NOFILE, nullptr, &limit), 0);
                    limit.rlim_cur = static_cast<rlim_t>(lowestFreeDescriptor(run));
                    ASSERT_EQ(::prlimit(static_cast<pid_t>(run), RLIMIT_NOFILE, &limit, nullptr), 0);
                }
                ::kill(static_cast<pid_t>(run), c.signal);
                ASSERT_TRUE(process.waitForFinished(120000));
                EXPECT_EQ(process.exitCode(), 19) << process.readAllStandardError().toStdString();
                // Killed and seen ended before the run ended: what is left
                // goes at once; a process not killed stays for minutes.
                for (int i = 0; i < 500 && !(processesWith(marker).empty() && processesWith(hung).empty()); ++i)
                    QThread::msleep(20);
                EXPECT_EQ(processesWith(marker).size(), 0u);
                EXPECT_EQ(processesWith(hung).size(), 0u);
                for (const std::string& each : {marker, hung})
                    for (long pid : processesWith(each)) ::kill(static_cast<pid_t>(pid), SIGKILL);
            }
        }
    }
}

// An orphan the run cannot signal (a set-uid helper that took root as all
// its user ids, left by the identifier command in a group of its own of
// the run's session, the run started by an unprivileged user) is not
// waited for: the run ends with 0 within 5 s of its last tool (the wait
// after a kill is 30 s), and its log names each such process once, with
// its command name.
TEST_F(ToolOrphans, AnOrphanThatRefusesTheSignalDoesNotHoldTheRunsEnd)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the helper must be set-uid root, which only root can make";
    const std::vector<std::string> nobody = asNobody();
    if (nobody.empty())
        GTEST_SKIP() << notAsNobody;
    const std::string helper = root + "/program/refusing_helper";
    QFile::remove(QString::fromStdString(helper));
    ASSERT_TRUE(QFile::copy(SEDIMARK_REFUSING_HELPER_BIN, QString::fromStdString(helper)));
    if (::chown(helper.c_str(), 0, 0) != 0 || ::chmod(helper.c_str(), 04755) != 0)
        GTEST_SKIP() << "cannot make " << helper << " set-uid root";
    QStringList check;
    for (std::size_t i = 1; i < nobody.size(); ++i) check << QString::fromStdString(nobody[i]);
    check << QString::fromStdString(helper) << "0" << "--check";
    int checked = -1;
    capture(QString::fromStdString(nobody[0]), check, &checked);
    if (checked != 0)
        GTEST_SKIP() << helper << " does not run as root when nobody starts it (a file system mounted nosuid?)";

    const std::vector<std::string> few = makeSources(1, 2, "u");
    const std::string ended = work + "/tool-ended";
    // Each tool ends once its helper runs as root in a group of its own.
    const std::string leave = helper + " $MARK >/dev/null 2>&1 &\n"
                              "while [ \"$(ps -o pgid= -p $! | tr -d ' ')\" != \"$!\" ] || "
                              "[ \"$(ps -o ruid= -p $! | tr -d ' ')\" != 0 ]; do sleep 0.01; done\n"
                              "touch " + ended;
    const std::string script = tool("refuses", leave, "echo v1");
    const RunResult run =
        sedimarkVia(nobody, runArgs(few, {"-po", "baseline::log=-", "-ident", "bash " + script + " %BF"}));
    const qint64 sinceTool = QFileInfo(QString::fromStdString(ended)).lastModified().msecsTo(QDateTime::currentDateTime());
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_LT(sinceTool, 5000);
    const std::vector<long> helpers = processesWith(marker);
    // The source and its header: one helper each, still running as root.
    EXPECT_EQ(helpers.size(), 2u);
    for (long pid : helpers)
        EXPECT_EQ(countLogText(run.out, "Warning : left running, it refuses the signal: process " +
                                            std::to_string(pid) + " (refusing_helper)"),
                  1)
            << run.out;
}

// A process in a session of its own before its tool ends is never
// signalled: every one is still running after the run.
TEST_F(ToolOrphans, AProcessInASessionOfItsOwnIsLeftRunning)
{
    // The tool ends only once its child leads a session of its own.
    const std::string leave = "setsid sleep $MARK >/dev/null 2>&1 &\n"
                              "while [ \"$(ps -o sid= -p $! | tr -d ' ')\" != \"$!\" ]; do sleep 0.01; done";
    for (bool identifier : {true, false}) {
        SCOPED_TRACE(identifier ? "identifier command" : "diff tool");
        QFile::remove(QString::fromStdString(database));
        for (const std::string& source : sources) writeFile(source, lines(20, "source"));
        const std::string script = tool("leaves", leave, identifier ? "echo v1" : "echo 1a2");
        const RunResult run = sedimarkVia({}, toolRun(identifier, script));
        EXPECT_EQ(run.status, 0) << run.err;
        // The shared header too is identified; it did not change, so it is
        // not diffed.
        EXPECT_EQ(processesWith(marker).size(), std::size_t(identifier ? kFiles + 1 : kFiles));
        for (long pid : processesWith(marker)) ::kill(static_cast<pid_t>(pid), SIGKILL);
    }
}

// A run ended by SIGTERM while a tool hangs: what the ended tools moved to
// groups of their own ends with it; what they put in sessions of their own
// does not.
TEST_F(ToolOrphans, ARunEndedByASignalEndsWhatTheToolsMovedOutOfTheirGroups)
{
    const std::string sessionMarker = marker + "1";
    // The last source's tool hangs (in its own group, ended by the signal);
    // every other tool leaves one job in a group and one in a session.
    const std::string last = sources.back();
    // (The session first: under job control setsid would fork.)
    const std::string leave = "if [ \"$1\" = '" + last + "' ]; then sleep " + marker + "3; fi\n"
                              "setsid sleep " + sessionMarker + " >/dev/null 2>&1 &\n"
                              "while [ \"$(ps -o sid= -p $! | tr -d ' ')\" != \"$!\" ]; do sleep 0.01; done\n"
                              "set -m; sleep $MARK >/dev/null 2>&1 &";
    const std::string script = tool("leaves", leave, "echo v1");
    QProcess process;
    process.setWorkingDirectory(QString::fromStdString(work));
    process.start("/usr/bin/env", command(runArgs(sources, {"-ident", "bash " + script + " %BF"})));
    ASSERT_TRUE(process.waitForStarted());
    const long self = static_cast<long>(process.processId());
    // Every other file's group job has been adopted by the run (its tool
    // has ended) before the signal.
    QElapsedTimer bound;
    bound.start();
    auto adopted = [&] {
        int count = 0;
        for (long pid : processesWith(marker)) {
            const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
            std::istringstream fields(stat.substr(stat.rfind(')') + 2));
            std::string state;
            long parent = 0;
            fields >> state >> parent;
            count += parent == self;
        }
        return count;
    };
    // The shared header's tool comes first, then the sources but the last.
    while (adopted() < kFiles && bound.elapsed() < 120000 && process.state() == QProcess::Running)
        QThread::msleep(20);
    ASSERT_EQ(adopted(), kFiles) << "the tools did not get that far";
    ::kill(static_cast<pid_t>(self), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(120000));
    EXPECT_EQ(process.exitCode(), 19);
    // Killed from the handler, which does not wait for their end: on a busy
    // machine one may take a moment to go.
    for (int i = 0; i < 500 && !processesWith(marker).empty(); ++i) QThread::msleep(20);
    EXPECT_EQ(processesWith(marker).size(), 0u);
    EXPECT_EQ(processesWith(sessionMarker).size(), std::size_t(kFiles));
    for (long pid : processesWith(sessionMarker)) ::kill(static_cast<pid_t>(pid), SIGKILL);
}

// What was killed with its tool's group was adopted by the run (its parent,
// the tool, had ended first): the run reaps it while it goes on, so that a
// long run does not fill the process table with zombies. Seen while the
// last file's tool hangs, once all the others have ended.
TEST_F(ToolOrphans, WhatTheRunAdoptedDoesNotPileUpAsZombies)
{
    constexpr int kMany = 60;
    const std::vector<std::string> many = makeSources(kMany, 2, "z");
    const std::string hang = marker + "2";
    const std::string leave = "if [ \"$1\" = '" + many.back() + "' ]; then sleep " + hang + "; fi\n"
                              "sleep $MARK >/dev/null 2>&1 &";
    const std::string script = tool("leaves", leave, "echo v1");
    QProcess process;
    process.setWorkingDirectory(QString::fromStdString(work));
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start("/usr/bin/env", command(runArgs(many, {"-ident", "bash " + script + " %BF"})));
    ASSERT_TRUE(process.waitForStarted());
    const std::string self = std::to_string(process.processId());
    // The children of the run, by their state.
    auto children = [&](bool zombies) {
        int count = 0;
        QDirIterator entries("/proc", QDir::Dirs | QDir::NoDotAndDotDot);
        while (entries.hasNext()) {
            entries.next();
            const std::string stat = readFile("/proc/" + entries.fileName().toStdString() + "/stat");
            const std::size_t close = stat.rfind(')');
            if (close == std::string::npos)
                continue;
            std::istringstream fields(stat.substr(close + 2));
            std::string state, parent;
            fields >> state >> parent;
            count += parent == self && (state == "Z") == zombies;
        }
        return count;
    };
    // Every tool but the hanging one has ended: the run has one child left
    // running (that tool), and has identified the other files.
    QElapsedTimer bound;
    bound.start();
    while (bound.elapsed() < 120000 && process.state() == QProcess::Running &&
           (processesWith(hang).empty() || children(false) != 1 ||
            processesWith(marker).size() != 0 || !QFileInfo::exists(QString::fromStdString(database))))
        QThread::msleep(20);
    ASSERT_EQ(processesWith(hang).size(), 1u) << "the last tool did not start";
    const int zombies = children(true);
    EXPECT_LT(zombies, kMany / 3) << "zombies of the run";
    for (long pid : processesWith(hang)) ::kill(static_cast<pid_t>(pid), SIGKILL);
    ASSERT_TRUE(process.waitForFinished(120000));
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_EQ(processesWith(marker).size(), 0u);
}

}  // namespace
}  // namespace e2e

// A process limit that the run's own threads and tools fill is shared, not
// a wall: a tool that finds no process while tools or threads of the run
// hold them waits for one of them, and the run completes with the rows of a
// run without a limit. Only a limit that leaves no process at all is a
// shortage (e2e_faults_caller_test.cpp).

#include "e2e_faults.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

namespace e2e {
namespace {

class ProcessLimit : public Faults {
protected:
    static constexpr int kFiles = 6;

    std::string source(int i) const { return src + "/a" + std::to_string(i) + ".c"; }

    // Six files with three findings each, two of them active in the
    // baseline; then each file edited (two lines on top, one gone below),
    // its findings moved with its lines.
    void SetUp() override
    {
        Faults::SetUp();
        base = root + "/base";
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(base)));
        for (int i = 0; i < kFiles; ++i) {
            writeFile(source(i), lines(12));
            writeErr(errOf(source(i)), {{source(i), 3, 1, 100 + i}, {source(i), 6, 2, 200}, {source(i), 9, 1, 300}});
            writeFile(base + "/a" + std::to_string(i) + ".c", lines(12));
        }
        ASSERT_EQ(sedimark(args({})).status, 0);
        sql("UPDATE DT_Suppression SET SP_State = 1 WHERE SP_Line IN (3, 9);");
        baselineBytes = readFile(database);
        for (int i = 0; i < kFiles; ++i) {
            std::string text = "new 1\nnew 2\n" + lines(12);
            text.erase(text.find("line 5\n"), 7);
            writeFile(source(i), text);
            writeErr(errOf(source(i)), {{source(i), 5, 1, 100 + i}, {source(i), 7, 2, 200}, {source(i), 10, 1, 300}});
        }
        for (int i = 0; i < kFiles; ++i) errBytes.push_back(readFile(errOf(source(i))));
    }

    std::vector<std::string> args(const std::vector<std::string>& extra) const
    {
        std::vector<std::string> words = {"-op", out, "-sop", src, "-sdt", "diff " + base + "/%BB %BF"};
        words.insert(words.end(), extra.begin(), extra.end());
        for (int i = 0; i < kFiles; ++i) words.push_back(source(i));
        return words;
    }

    // The edit run from the baseline through `prefix`: its result, the
    // rows, and the diagnostics files as it left them (put back after).
    struct Outcome {
        RunResult run;
        std::string rows;
        std::vector<std::string> errFiles;
    };
    Outcome editRun(const std::vector<std::string>& prefix, const std::vector<std::string>& extra)
    {
        writeFile(database, baselineBytes);
        QFile::setPermissions(QString::fromStdString(database), QFile::Permissions(0x6666));
        Outcome outcome;
        outcome.run = sedimarkVia(prefix, args(extra));
        outcome.rows = sql("SELECT FR_Name, SP_Line, SP_Column, SP_Message, SP_State FROM DT_Suppression JOIN "
                           "RF_FileReg ON SP_FileReg = FR_Primary ORDER BY FR_Name, SP_Line, SP_Message;");
        for (int i = 0; i < kFiles; ++i) {
            outcome.errFiles.push_back(readFile(errOf(source(i))));
            writeFile(errOf(source(i)), errBytes[i]);
        }
        return outcome;
    }

    std::string base, baselineBytes;
    std::vector<std::string> errBytes;
};

TEST_F(ProcessLimit, AnEditRunCompletesAtEveryLimitItsOwnThreadsAndToolsFill)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a process limit binds only a user without privileges: the test needs root to become one";
    // Runs the program from a copy an unprivileged user can reach (the
    // checkout may lie in a directory closed to other users).
    const std::vector<std::string> user = asNobody();
    if (user.empty())
        GTEST_SKIP() << notAsNobody;
    // The limit counts every process of the user: a user id of the test's
    // own, so that processes of other tests (as nobody) do not count in it.
    std::vector<std::string> prefix = {"/usr/bin/setpriv", "--reuid=" + std::to_string(60000 + ::getpid() % 4000),
                                       "--regid=65534", "--clear-groups", "--inh-caps=-all"};
    for (int i = 0; i < kFiles; ++i)
        QFile::setPermissions(QString::fromStdString(errOf(source(i))), QFile::Permissions(0x6666));
    // LeakSanitizer needs a process of its own at the exit.
    prefix.insert(prefix.end(), {"/usr/bin/env", "ASAN_OPTIONS=detect_leaks=0"});

    for (const bool updateErr : {false, true}) {
        const std::vector<std::string> extra =
            updateErr ? std::vector<std::string>{"-updateerr"} : std::vector<std::string>{};
        SCOPED_TRACE(updateErr ? "with -updateerr" : "without -updateerr");
        const Outcome free = editRun(prefix, extra);
        ASSERT_EQ(free.run.status, 0) << free.run.err;
        // Each file's two active rows carried to their new lines.
        for (int i = 0; i < kFiles; ++i)
            EXPECT_NE(free.rows.find("$ROOTPATH/a" + std::to_string(i) + ".c|5|1|" + std::to_string(100 + i) + "|1"),
                      std::string::npos)
                << free.rows;
        for (const int limit : {2, 3, 4, 8, 12, 16}) {
            SCOPED_TRACE("--nproc=" + std::to_string(limit));
            std::vector<std::string> limited = prefix;
            limited.insert(limited.end(), {"/usr/bin/prlimit", "--nproc=" + std::to_string(limit)});
            const Outcome run = editRun(limited, extra);
            EXPECT_EQ(run.run.status, 0) << run.run.err;
            EXPECT_EQ(run.run.err, "");
            EXPECT_EQ(run.rows, free.rows);
            EXPECT_EQ(run.errFiles, free.errFiles);
        }
    }
}

}  // namespace
}  // namespace e2e

// The run's tools have the room a run that starts one tool at a time gives
// them. Under a process limit the run's own threads and tools fill, the
// children a tool starts itself (the git recipe's git, its shell's
// command substitutions) may find no process although the run's own starts
// succeed: a tool that failed while others of the run ran beside it is run
// again alone before its failure counts.

#include "e2e_faults.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

namespace e2e {
namespace {

class ToolRoom : public Faults {
protected:
    static constexpr int kFiles = 200;

    std::string source(int i) const { return src + "/f" + std::to_string(i) + ".c"; }
    static bool edited(int i) { return i % 10 == 3; }

    // A git working copy of 200 sources, each with three findings, every one
    // active in the baseline; then one file in ten edited (two lines on top,
    // one gone in the middle), its findings moved with its lines.
    void SetUp() override
    {
        Faults::SetUp();
        if (::geteuid() != 0)
            GTEST_SKIP() << "a process limit binds only a user without privileges: the test needs root to become one";
        user = asNobody();
        if (user.empty())
            GTEST_SKIP() << notAsNobody;
        // A user id of the test's own: the limit counts every process of
        // the user, and processes of other tests (as nobody) must not count.
        user = {"/usr/bin/setpriv", "--reuid=" + std::to_string(56000 + ::getpid() % 4000), "--regid=65534",
                "--clear-groups", "--inh-caps=-all", "/usr/bin/env", "ASAN_OPTIONS=detect_leaks=0"};
        recipe = root + "/recipe";
        base = root + "/base";
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(recipe)));
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(base)));
        for (const char* script : {"git-ident.sh", "git-diff-tool.sh"}) {
            const QString copy = QString::fromStdString(recipe + "/" + script);
            ASSERT_TRUE(QFile::copy(QStringLiteral(SEDIMARK_SOURCE_DIR "/examples/git/") + script, copy));
            QFile::setPermissions(copy, QFile::Permissions(0x7755));
        }
        for (int i = 0; i < kFiles; ++i) {
            writeFile(source(i), lines(24));
            writeFile(base + "/f" + std::to_string(i) + ".c", lines(24));
            writeErr(errOf(source(i)), {{source(i), 4, 1, 100}, {source(i), 12, 2, 200 + i % 7}, {source(i), 20, 1, 300}});
        }
        int status = -1;
        capture("git", {"-C", QString::fromStdString(src), "init", "-q"}, &status);
        ASSERT_EQ(status, 0);
        capture("git", {"-C", QString::fromStdString(src), "add", "."}, &status);
        ASSERT_EQ(status, 0);
        capture("git", {"-C", QString::fromStdString(src), "-c", "user.name=t", "-c", "user.email=t@example.org",
                        "commit", "-qm", "base"},
                &status);
        ASSERT_EQ(status, 0);
        giveToUser();
    }

    // Everything the runs touch belongs to the test's user.
    void giveToUser()
    {
        int status = -1;
        capture("chown", {"-R", QString::fromStdString(user[1].substr(8) + ":65534"), QString::fromStdString(root)},
                &status);
        ASSERT_EQ(status, 0);
    }

    std::vector<std::string> args(bool gitDiff, bool updateErr) const
    {
        std::vector<std::string> words = {"-op",    out,
                                          "-sop",   src,
                                          "-ident", recipe + "/git-ident.sh %BF",
                                          "-sdt",   gitDiff ? recipe + "/git-diff-tool.sh %BT %BF" : "diff " + base + "/%BB %BF"};
        if (updateErr)
            words.push_back("-updateerr");
        for (int i = 0; i < kFiles; ++i) words.push_back(source(i));
        return words;
    }

    // The first baseline, every row active, then the edits.
    void baselineAndEdit(bool gitDiff)
    {
        writeFile(database, "");
        QFile::remove(QString::fromStdString(database));
        const RunResult first = sedimarkVia(user, args(gitDiff, false));
        ASSERT_EQ(first.status, 0) << first.err;
        sql("UPDATE DT_Suppression SET SP_State = 1;");
        baselineBytes = readFile(database);
        errBytes.clear();
        for (int i = 0; i < kFiles; ++i) {
            if (edited(i)) {
                std::string text = "new 1\nnew 2\n" + lines(24);
                text.erase(text.find("line 8\n"), 7);
                writeFile(source(i), text);
                writeErr(errOf(source(i)),
                         {{source(i), 6, 1, 100}, {source(i), 13, 2, 200 + i % 7}, {source(i), 21, 1, 300}});
            }
            errBytes.push_back(readFile(errOf(source(i))));
        }
        giveToUser();
    }

    struct Outcome {
        RunResult run;
        std::string rows;
        std::vector<std::string> errFiles;
    };
    // The edit run from the baseline, as the user, with `limits` (prlimit's
    // options); the diagnostics files are put back after it.
    Outcome editRun(const std::vector<std::string>& limits, bool gitDiff, bool updateErr)
    {
        writeFile(database, baselineBytes);
        std::vector<std::string> prefix = user;
        if (!limits.empty()) {
            prefix.push_back("/usr/bin/prlimit");
            prefix.insert(prefix.end(), limits.begin(), limits.end());
        }
        Outcome outcome;
        outcome.run = sedimarkVia(prefix, args(gitDiff, updateErr));
        outcome.rows = sql("SELECT FR_Name, FR_Ident, SP_Line, SP_Column, SP_Message, SP_State FROM DT_Suppression "
                           "JOIN RF_FileReg ON SP_FileReg = FR_Primary ORDER BY FR_Name, SP_Line, SP_Message;");
        for (int i = 0; i < kFiles; ++i) {
            outcome.errFiles.push_back(readFile(errOf(source(i))));
            writeFile(errOf(source(i)), errBytes[i]);
        }
        return outcome;
    }

    // Standard error without its lines about files left unidentified.
    static std::string withoutIdentifierLines(const std::string& err)
    {
        std::string kept;
        std::size_t at = 0;
        while (at < err.size()) {
            std::size_t end = err.find('\n', at);
            end = end == std::string::npos ? err.size() : end + 1;
            const std::string line = err.substr(at, end - at);
            if (line.rfind("Identifier command ", 0) != 0)
                kept += line;
            at = end;
        }
        return kept;
    }

    std::vector<std::string> user;
    std::string recipe, base, baselineBytes;
    std::vector<std::string> errBytes;
};

TEST_F(ToolRoom, ToolsWhoseChildrenFindNoProcessAreRunAgainAlone)
{
    for (const bool gitDiff : {true, false}) {
        SCOPED_TRACE(gitDiff ? "git recipe" : "git identifiers, GNU diff");
        baselineAndEdit(gitDiff);
        if (HasFatalFailure())
            return;
        for (const bool updateErr : {false, true}) {
            SCOPED_TRACE(updateErr ? "with -updateerr" : "without -updateerr");
            const Outcome free = editRun({}, gitDiff, updateErr);
            ASSERT_EQ(free.run.status, 0) << free.run.err;
            ASSERT_EQ(free.run.err, "");
            // An edited file's active rows carried to their new lines.
            EXPECT_NE(free.rows.find("$ROOTPATH/f3.c|"), std::string::npos);
            EXPECT_NE(free.rows.find("|6|1|100|1\n"), std::string::npos) << free.rows;
            for (const int limit : {2, 3, 4, 8, 16}) {
                SCOPED_TRACE("--nproc=" + std::to_string(limit));
                const std::string nproc = "--nproc=" + std::to_string(limit);
                const Outcome run = editRun({nproc}, gitDiff, updateErr);
                // Forty descriptors leave none for a thread ahead: the
                // run starts one tool at a time.
                const Outcome alone = limit < 4 ? editRun({nproc, "--nofile=40"}, gitDiff, updateErr) : free;
                EXPECT_EQ(run.run.status, alone.run.status) << run.run.err;
                if (gitDiff && limit < 4) {
                    // Below four processes the git recipe's diff tool cannot
                    // start its pipeline: its shell leaves the git it had
                    // started, which holds a process until it has ended and
                    // been reaped. The next identifier command may find
                    // none or one, in this run as one tool at a time: which
                    // file after an edited one stays unidentified varies
                    // from run to run. The rest holds.
                    EXPECT_EQ(withoutIdentifierLines(run.run.err), withoutIdentifierLines(alone.run.err));
                } else {
                    EXPECT_EQ(run.run.err, alone.run.err);
                }
                EXPECT_EQ(run.rows, alone.rows);
                EXPECT_EQ(run.errFiles, alone.errFiles);
            }
        }
    }
}

}  // namespace
}  // namespace e2e

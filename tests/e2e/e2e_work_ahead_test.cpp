// A run identifies files and runs the diff tool ahead of their imports, on
// threads of its own, and applies the results in the order of the files.
// These runs are checked against the same run made one file after another
// (as it is made with few file descriptors free): the same rows in the same
// order, the same log, and the same tool calls, none more.

#include "e2e_change.h"
#include "e2e_writeback_probe.h"

#include <QDir>

#include <algorithm>
#include <sstream>
#include <thread>

namespace e2e {
namespace {

class WorkAhead : public Change {
protected:
    static constexpr int kSources = 48;

    void SetUp() override
    {
        Change::SetUp();
        calls = root + "/calls";
        header = src + "/h.h";
        // The diff tool and the identifier command note each call (one
        // short append each, whole even when several run at once).
        writeScript(root + "/diff.sh", "echo \"diff $*\" >>" + calls + "\nexec diff \"$@\"\n");
        writeScript(root + "/ident.sh", "echo \"ident $*\" >>" + calls + "\nmd5sum \"$1\" | cut -c1-20\n");
    }

    std::string source(int i) const { return src + "/s" + std::to_string(i) + ".c"; }

    // Every source reports findings in itself (one on the line its edit
    // deletes) and in the shared header;
    // every third one also in a header of its own.
    void writeTree(bool edited)
    {
        writeFile(header, edited ? "new first\n" + lines(40) : lines(40));
        for (int i = 0; i < kSources; ++i) {
            const int length = 20 + i;
            // Every other source is edited, each in its own way: new lines
            // at the top, one line gone further down.
            std::string text = lines(length);
            if (edited && i % 2 == 0) {
                const std::string gone = "line " + std::to_string(3 + i % 10) + "\n";
                text = lines(1 + i % 5, "new") + text.erase(text.find(gone), gone.size());
            }
            writeFile(source(i), text);
            std::vector<Diag> diags = {{source(i), 1u + static_cast<std::uint32_t>(i % 7), 1, 10 + i},
                                       {source(i), static_cast<std::uint32_t>(length), 2, 3},
                                       {header, 1u + static_cast<std::uint32_t>(i % 40), 1, 100 + i},
                                       // On the line the edit deletes.
                                       {source(i), 3u + static_cast<std::uint32_t>(i % 10), 4, 50}};
            if (i % 3 == 0) {
                const std::string own = src + "/own" + std::to_string(i) + ".h";
                writeFile(own, lines(5 + i % 4));
                diags.push_back({own, 2, 1, 7});
            }
            writeErr(errOf(source(i)), diags);
        }
    }

    std::vector<std::string> sources() const
    {
        std::vector<std::string> files;
        for (int i = 0; i < kSources; ++i) files.push_back(source(i));
        return files;
    }

    // The run over the edited tree from the baseline `before`, through
    // `prefix`: its result, its log texts, its dump and its tool calls
    // (sorted: calls made side by side note themselves in any order).
    struct Outcome {
        RunResult run;
        std::vector<std::string> log;
        std::string dump;
        std::vector<std::string> calls;
        // The diagnostics files as the run left them (put back after it).
        std::vector<std::string> errFiles;
    };
    Outcome runEdited(const std::string& before, const std::vector<std::string>& prefix,
                      const std::vector<std::string>& extra)
    {
        writeFile(database, before);
        QFile::remove(QString::fromStdString(calls));
        std::vector<std::string> args = {"-op", out, "-sop", src, "-sdt", root + "/diff.sh " + base + "/%BB %BF",
                                         "-po", "baseline::log=-"};
        args.insert(args.end(), extra.begin(), extra.end());
        for (const std::string& file : sources()) args.push_back(file);
        Outcome outcome;
        std::vector<std::string> errBefore;
        for (int i = 0; i < kSources; ++i) errBefore.push_back(readFile(errOf(source(i))));
        outcome.run = sedimarkVia(prefix, args);
        for (int i = 0; i < kSources; ++i) {
            outcome.errFiles.push_back(readFile(errOf(source(i))));
            writeFile(errOf(source(i)), errBefore[i]);
        }
        outcome.log = logTexts(outcome.run.out);
        outcome.dump = sql(".dump");
        std::istringstream lines(readFile(calls));
        for (std::string line; std::getline(lines, line);) outcome.calls.push_back(line);
        std::sort(outcome.calls.begin(), outcome.calls.end());
        return outcome;
    }

    // The same run one file after another: with 40 descriptors the run has
    // none to spare for work ahead.
    std::vector<std::string> oneAfterAnother()
    {
        const std::string script = root + "/few.sh";
        writeFile(script, "ulimit -n 40 || exit 99\nexec \"$@\"\n");
        return {"/bin/sh", script};
    }

    // The baseline of the unedited tree (with `extra`), its sources kept for
    // the diff tool and a quarter of its rows active.
    std::string baselineBefore(const std::vector<std::string>& extra)
    {
        writeTree(false);
        std::vector<std::string> args = extra;
        std::vector<std::string> files = sources();
        args.insert(args.end(), files.begin(), files.end());
        EXPECT_EQ(baseline({}, args).status, 0);
        for (int i = 0; i < kSources; ++i) keep("s" + std::to_string(i) + ".c");
        keep("h.h");
        sql("UPDATE DT_Suppression SET SP_State = 1 WHERE (SP_Line * 7 + SP_Message) % 4 = 0 OR SP_Message = 50;");
        const std::string before = readFile(database);
        writeTree(true);
        return before;
    }

    // The runs ahead go through `aheadPrefix`; when `marker` is given, each
    // of them must have created it (the fault it was run with did act).
    void expectSameAsOneAfterAnother(const std::vector<std::string>& extra,
                                     const std::vector<std::string>& aheadPrefix = {},
                                     const std::string& marker = std::string())
    {
        if (std::thread::hardware_concurrency() < 2)
            GTEST_SKIP() << "one core: the run works one file after another";
        const std::string before = baselineBefore(extra);
        const Outcome alone = runEdited(before, oneAfterAnother(), extra);
        ASSERT_EQ(alone.run.status, 0) << alone.run.err;
        // The reference did change rows and run the tools.
        ASSERT_GE(std::count(alone.log.begin(), alone.log.end(),
                             "WARNING: Removing replacing existing file with new and removing applicable "
                             "suppression records"),
                  kSources / 2);
        ASSERT_FALSE(logTextsStartingWith(alone.run.out, "Unable to retain active suppression :").empty());
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            if (!marker.empty())
                QFile::remove(QString::fromStdString(marker));
            const Outcome ahead = runEdited(before, aheadPrefix, extra);
            ASSERT_EQ(ahead.run.status, 0) << ahead.run.err;
            if (!marker.empty()) {
                EXPECT_TRUE(QFile::exists(QString::fromStdString(marker))) << "the fault did not act";
            }
            EXPECT_EQ(ahead.run.err, alone.run.err);
            EXPECT_EQ(ahead.log, alone.log);
            EXPECT_EQ(ahead.dump, alone.dump);
            EXPECT_EQ(ahead.calls, alone.calls);
            // Named file by file: the bytes of 48 files would bury the one
            // that differs.
            for (int i = 0; i < kSources; ++i) {
                EXPECT_TRUE(ahead.errFiles[i] == alone.errFiles[i])
                    << errOf(source(i)) << ": " << ahead.errFiles[i].size() << " bytes, one file after another "
                    << alone.errFiles[i].size();
            }
        }
    }

    std::string calls;
    std::string header;
};

TEST_F(WorkAhead, DigestsAndDiffToolsAheadGiveTheRowsLogAndCallsOfTheRunOneFileAfterAnother)
{
    expectSameAsOneAfterAnother({});
}

TEST_F(WorkAhead, IdentifierCommandsAndDiffToolsAheadGiveTheRowsLogAndCallsOfTheRunOneFileAfterAnother)
{
    expectSameAsOneAfterAnother({"-ident", root + "/ident.sh"});
}

// With the write-back too: each diagnostics file takes the block of the run
// made one file after another.
TEST_F(WorkAhead, WithTheWriteBackTheDiagnosticsFilesTakeTheBlocksOfTheRunOneFileAfterAnother)
{
    expectSameAsOneAfterAnother({"-updateerr"});
}

TEST_F(WorkAhead, WithTheWriteBackAndIdentifierCommandsTheDiagnosticsFilesTakeTheBlocksOfTheRunOneFileAfterAnother)
{
    expectSameAsOneAfterAnother({"-updateerr", "-ident", root + "/ident.sh"});
}

// One diagnostics file's read ahead is refused once (out of descriptors at
// its open): that read, and the block staged with it, are given up, and the
// file is read and staged again in its turn. Every diagnostics file still
// takes the block of the run made one file after another: the block given
// up goes to no file, and the one read again goes to its own.
TEST_F(WorkAhead, AReadAheadGivenUpAndRedoneInItsTurnLeavesEveryDiagnosticsFileAsTheRunOneFileAfterAnother)
{
    const std::string marker = root + "/refused";
    expectSameAsOneAfterAnother(
        {"-updateerr", "-ident", root + "/ident.sh"},
        withSyscallFaults({"call=open name=s5.c.err access=rdonly errno=" + std::to_string(EMFILE) + " marker=" + marker}),
        marker);
}

}  // namespace
}  // namespace e2e


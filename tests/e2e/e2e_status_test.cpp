// Exit statuses and streams of the run's edge cases, databases a run cannot
// work on, and diagnostics files that cannot be read.

#include "e2e_harness.h"
#include "tests/own_processes.h"

#include <QFile>

namespace e2e {
namespace {

const std::string banner = "Sedimark, a baseline generation tool 0.8 build 4199 Sep 11 2013 for Windows 64-bit\n";
const std::string usageEnd = "               a '-' used as the <filename> will output the log to STDOUT.\n";

class Status : public Sedimark {
protected:
    void SetUp() override
    {
        Sedimark::SetUp();
        source = src + "/a.c";
        writeFile(source, "a\n");
        writeErr(errOf(source), {{source, 1, 1, 1}});
    }

    bool databaseExists() const { return QFile::exists(QString::fromStdString(database)); }
    static bool isUsage(const std::string& text)
    {
        return text.rfind(banner, 0) == 0 && text.find("\n\nUsage: \n") != std::string::npos &&
               text.size() >= usageEnd.size() && text.substr(text.size() - usageEnd.size()) == usageEnd;
    }

    std::string source;
};

TEST_F(Status, VersionEndsTheRunAfterTheBanner)
{
    for (const char* option : {"-ver", "-VERSION", "-version-"}) {
        SCOPED_TRACE(option);
        const RunResult run = sedimark({"-op", out, "-po", "baseline::log=-", option, source});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out.rfind(banner, 0), 0u) << run.out;
        EXPECT_EQ(run.out.find("Initialising Log"), std::string::npos);
        EXPECT_EQ(run.err, "");
        EXPECT_FALSE(databaseExists());
    }
}

TEST_F(Status, HelpAndMissingSourcesPrintTheUsageText)
{
    struct Case {
        std::vector<std::string> args;
        int status;
    };
    for (const Case& c : {Case{{"-op", out, "-help", source}, 0}, Case{{"-op", out}, 1}}) {
        const RunResult run = sedimark(c.args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(isUsage(run.err)) << run.err;
        EXPECT_FALSE(databaseExists());
    }
}

// A database the run cannot open, or on which no transaction can start:
// the log line, then one line on standard error with the file and SQLite's
// reason, status 18.
TEST_F(Status, ADatabaseThatCannotBeUsedEndsTheRunWithStatus18)
{
    const std::string missing = root + "/missing/b.sup";
    const std::string text = root + "/text.sup";
    writeFile(text, std::string(2000, 'x'));
    struct Case {
        std::string file;
        std::string lastLog;
        std::string err;
    };
    const Case cases[] = {
        {missing, "ERROR : Unable to open database",
         "ERROR: Unable to open database '" + missing + "': unable to open database file\n"},
        {text, "WARNING : Unable to initialise a transaction",
         "ERROR: Unable to start a transaction on database '" + text + "': file is not a database\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const RunResult run = sedimark({"-op", out, "-sf", c.file, "-po", "baseline::log=-", source});
        EXPECT_EQ(run.status, 18);
        EXPECT_EQ(run.err, c.err);
        const std::vector<std::string> log = logTexts(run.out);
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back(), c.lastLog);
        EXPECT_EQ(countLogText(run.out, "Reading in errfile"), 0);
    }
    EXPECT_EQ(readFile(text), std::string(2000, 'x'));
}

// A commit that fails (another process keeps the baseline open for reading
// past the wait for its lock) rolls the run back: the baseline is as before.
// The identifier command starts that process in a session of its own: what
// it leaves in its own group ends with it.
TEST_F(Status, AFailedCommitLeavesTheBaselineAsItWas)
{
    const std::string script = root + "/ident.sh";
    const own_processes::OwnWord hold(8);
    writeFile(script, "if [ ! -e '" + root + "/locked' ]; then\n"
                      "  touch '" + root + "/locked'\n"
                      "  setsid sh -c \"( echo 'BEGIN;'; echo 'SELECT count(*) FROM RF_FileReg;'; sleep " + hold.text() + " ) | sqlite3 '" +
                          database + "'\" >/dev/null 2>&1 &\n"
                      "  sleep 1\n"
                      "fi\n"
                      "echo v2\n");
    ASSERT_EQ(sedimark({"-op", out, "-sop", src, "-ident", "::v1", source}).status, 0);
    const std::string before = sql(".dump");
    writeErr(errOf(source), {{source, 1, 1, 1}, {source, 2, 2, 2}});

    const RunResult run = sedimark({"-op", out, "-sop", src, "-sdt", "true", "-ident", "sh " + script,
                                    "-po", "baseline::log=-", source});
    EXPECT_EQ(run.status, 18);
    EXPECT_EQ(run.err, "ERROR: Unable to commit to database 'baseline.sup', the run's changes were rolled back: "
                       "database is locked\n");
    EXPECT_EQ(countLogText(run.out, "WARNING : Unable to commit open transaction"), 1);
    EXPECT_EQ(sql(".dump"), before);
}

// Diagnostics files that cannot be read give no diagnostics; the run goes
// on with the next file.
TEST_F(Status, UnreadableDiagnosticsFilesAreSkipped)
{
    const std::string cut = src + "/cut.c", unknown = src + "/unknown.c", good = src + "/good.c";
    for (const std::string& file : {cut, unknown, good}) writeFile(file, "x\n");
    writeErr(errOf(cut), {{cut, 1, 1, 1}, {cut, 2, 2, 2}});
    const std::string whole = readFile(errOf(cut));
    writeFile(errOf(cut), whole.substr(0, whole.size() - 3));
    writeFile(errOf(unknown), std::string("\x34\x12\0\0\0\0\0\0", 8));
    writeErr(errOf(good), {{good, 3, 3, 3}});

    const RunResult run = sedimark({"-op", out, "-po", "baseline::log=-", cut, unknown, good});
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(countLogText(run.out, "ERROR : Unable to read in error file"), 2);
    EXPECT_NE(run.err.find("Unknown error file format: id=1234"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("caught a R_ReadingException in getNextMessage()."), std::string::npos) << run.err;
    EXPECT_EQ(sql("SELECT FR_Name, SP_Line FROM RF_FileReg JOIN DT_Suppression ON SP_FileReg = FR_Primary;"),
              good + "|3\n");
}

}  // namespace
}  // namespace e2e

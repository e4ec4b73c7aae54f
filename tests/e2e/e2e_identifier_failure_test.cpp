// An identifier command that cannot be started is wrong for every file: the
// run stops (status 18, one line), storing nothing and changing no
// diagnostics file, over a first baseline as over an existing one. A file
// that could not be identified (its command ran and gave no identifier, its
// contents could not be read for its MD5) is taken as unchanged as always,
// and when it has active rows, which may now sit at stale lines, it is named
// on standard error once the run is stored, in the order of the files;
// status 0. A file without active rows goes on without a word.

#include "e2e_faults.h"

#include <sstream>

namespace e2e {
namespace {

class IdentifierFailures : public Faults {
protected:
    void SetUp() override
    {
        Faults::SetUp();
        a = src + "/a.c";
        b = src + "/b.c";
        c = src + "/c.c";
        // The identifier is the file's first line.
        good = root + "/good.sh";
        writeScript(good, "head -n 1 \"$1\"\n");
    }

    // a.c (findings on lines 3 and 6), b.c (line 2) and c.c (line 4), each
    // its own diagnostics file, in a first version or edited (two new lines
    // at the top: a new first line, the findings two lines down).
    void writeTree(bool edited)
    {
        const std::string top = edited ? "new 1\nnew 2\n" : "";
        const std::uint32_t down = edited ? 2 : 0;
        writeFile(a, top + lines(10, "a"));
        writeFile(b, top + lines(5, "b"));
        writeFile(c, top + lines(8, "c"));
        writeErr(errOf(a), {{a, 3 + down, 1, 100}, {a, 6 + down, 1, 200}});
        writeErr(errOf(b), {{b, 2 + down, 1, 300}});
        writeErr(errOf(c), {{c, 4 + down, 1, 400}});
    }

    std::vector<std::string> files() const { return {a, b, c}; }

    // A baseline of the first version identified by `ident` (none: MD5),
    // with the rows of a.c and c.c active (b.c has none), then the tree
    // edited.
    void baselineThenEdit(const std::string& ident)
    {
        writeTree(false);
        std::vector<std::string> options = {"-sop", src};
        if (!ident.empty())
            options.insert(options.end(), {"-ident", ident + " %BF"});
        const RunResult first = sedimark(runArgs(files(), options));
        ASSERT_EQ(first.status, 0) << first.err;
        sql("UPDATE DT_Suppression SET SP_State = 1 WHERE SP_Message IN (100, 200, 400);");
        writeTree(true);
    }

    // State, line and message of every row, by file name and line.
    std::string rows()
    {
        return sql("SELECT FR_Name, FR_Ident, SP_State, SP_Line, SP_Message FROM DT_Suppression JOIN RF_FileReg ON "
                   "SP_FileReg = FR_Primary ORDER BY FR_Name, SP_Line;");
    }

    std::string errBytes() const
    {
        std::string bytes;
        for (const std::string& file : files()) bytes += readFile(errOf(file)) + "|";
        return bytes;
    }

    std::string a, b, c, good;
};

// Missing, not executable, a directory, a script whose interpreter is
// missing: status 18 and the one line, nothing stored and no diagnostics
// file changed, with or without the write-back; over an existing baseline
// also in the merge mode, which identifies the stored files again.
TEST_F(IdentifierFailures, ACommandThatCannotStartStoresNothing)
{
    const std::string plain = root + "/plain.sh";
    writeFile(plain, "#!/bin/sh\necho 1\n");
    const std::string orphan = root + "/orphan.sh";
    writeScript(orphan, "echo 1\n", "/nonexistent/interpreter");
    struct Command {
        const char* name;
        std::string program;
        std::string reason;
    };
    const Command commands[] = {
        {"missing", root + "/nosuch.sh", "No such file or directory"},
        {"not executable", plain, "Permission denied"},
        {"a directory", root, "Permission denied"},
        {"its interpreter missing", orphan, "No such file or directory"},
    };
    struct Mode {
        const char* name;
        bool existing;
        std::vector<std::string> options;
    };
    const Mode modes[] = {
        {"a first baseline", false, {}},
        {"a first baseline, write-back", false, {"-updateerr"}},
        {"an existing baseline", true, {}},
        {"an existing baseline, write-back", true, {"-updateerr"}},
        {"an existing baseline, merge", true, {"-po", "baseline::GenFromHoc"}},
    };
    // What a first run that stores nothing leaves: the empty tables.
    writeTree(false);
    ASSERT_EQ(sedimark({"-op", out, root + "/none.c"}).status, 0);
    const std::string emptyTables = dump();
    for (const Mode& mode : modes) {
        QFile::remove(QString::fromStdString(database));
        if (mode.existing)
            baselineThenEdit(good);
        else
            writeTree(false);
        const std::string before = bytesOf(database);
        const std::string errBefore = errBytes();
        for (const Command& command : commands) {
            SCOPED_TRACE(std::string(mode.name) + ", " + command.name);
            std::vector<std::string> options = {"-sop", src, "-sdt", "diff " + root + "/kept/%BB %BF", "-ident",
                                                command.program + " %BF", "-po", "baseline::log=-"};
            options.insert(options.end(), mode.options.begin(), mode.options.end());
            const RunResult run = sedimark(runArgs(files(), options));
            const std::string line =
                "Cannot start '" + command.program + "': " + command.reason + " - nothing was stored.";
            EXPECT_EQ(run.status, 18) << run.out << run.err;
            EXPECT_EQ(run.err, line + "\n");
            EXPECT_EQ(countLogText(run.out, "ERROR : " + line), 1) << run.out;
            EXPECT_EQ(errBytes(), errBefore);
            EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(database + "-journal")));
            if (mode.existing) {
                EXPECT_EQ(bytesOf(database), before);
            } else {
                EXPECT_EQ(dump(), emptyTables);
                QFile::remove(QString::fromStdString(database));
            }
        }
    }
}

// A command that runs and gives no identifier: the file keeps its
// identifier and its active rows at their old lines, and is named with how
// the command ended and how many active rows; b.c, without active rows, is
// not. In the order of the files, with and without the write-back, and in
// the merge mode.
TEST_F(IdentifierFailures, AFileLeftUnidentifiedWithActiveRowsIsNamed)
{
    struct Failure {
        const char* name;
        const char* body;
        const char* outcome;
    };
    const Failure failures[] = {
        {"exits 2 silently", "exit 2\n", "exit status 2"},
        {"is killed by a signal", "kill -KILL $$\n", "ended by signal 9"},
        {"prints nothing", "exit 0\n", "exit status 0, no output"},
    };
    struct Mode {
        const char* name;
        std::vector<std::string> options;
    };
    const Mode modes[] = {
        {"import", {}},
        {"write-back", {"-updateerr"}},
        {"merge", {"-po", "baseline::GenFromHoc"}},
    };
    const std::string bad = root + "/bad.sh";
    for (const Mode& mode : modes) {
        for (const Failure& failure : failures) {
            SCOPED_TRACE(std::string(mode.name) + ", " + failure.name);
            QFile::remove(QString::fromStdString(database));
            baselineThenEdit(good);
            const std::string stored = rows();
            writeScript(bad, failure.body);
            std::vector<std::string> options = {"-sop", src, "-sdt", "diff " + root + "/kept/%BB %BF", "-ident",
                                                bad + " %BF", "-po", "baseline::log=-"};
            options.insert(options.end(), mode.options.begin(), mode.options.end());
            const RunResult run = sedimark(runArgs(files(), options));
            const std::string why = "Identifier command '" + bad + "' gave no identifier for '";
            const std::string expected =
                why + a + "' (" + failure.outcome + ") - 2 active rows kept at lines that may be stale.\n" + why + c +
                "' (" + failure.outcome + ") - 1 active row kept at a line that may be stale.\n";
            ASSERT_EQ(run.status, 0) << run.out << run.err;
            EXPECT_EQ(run.err, expected);
            // The lines are in the log too, once each.
            EXPECT_EQ(countLogText(run.out, expected.substr(0, expected.find('\n'))), 1) << run.out;
            // Unchanged: the stored identifiers and the active rows at their
            // old lines; the import adds the new findings as new rows.
            const std::string now = rows();
            std::istringstream kept(stored);
            for (std::string row; std::getline(kept, row);)
                EXPECT_NE(now.find(row + "\n"), std::string::npos) << row << "\n" << now;
        }
    }
}

// MD5 of an edited file its user may not read: the same, with the system's
// reason. The program runs as nobody, whom permissions bind (the test may
// run as root).
TEST_F(IdentifierFailures, AnEditedFileThatCannotBeReadForItsMd5IsNamed)
{
    const std::vector<std::string> user = asNobody();
    if (user.empty())
        GTEST_SKIP() << notAsNobody;
    baselineThenEdit("");
    const std::string stored = rows();
    QFile::setPermissions(QString::fromStdString(database), QFile::Permissions(0x6666));
    QFile::setPermissions(QString::fromStdString(a), QFile::Permissions());
    // b.c, unreadable too, has no active row: no line for it.
    QFile::setPermissions(QString::fromStdString(b), QFile::Permissions());
    const RunResult run =
        sedimarkVia(user, runArgs(files(), {"-sop", src, "-sdt", "diff " + root + "/kept/%BB %BF"}));
    QFile::setPermissions(QString::fromStdString(a), QFile::ReadOwner | QFile::WriteOwner);
    QFile::setPermissions(QString::fromStdString(b), QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    // c.c was read: its identifier changed and the diff tool (without a
    // kept copy) gave no patch.
    EXPECT_EQ(run.err, "Cannot read '" + a + "' for its MD5 (Permission denied) - 2 active rows kept at lines that "
                       "may be stale.\nDiff tool 'diff' gave no patch for '" + c +
                           "' (exit status 2) - 1 active row was not carried over.\n");
    const std::string now = rows();
    std::istringstream kept(stored);
    for (std::string row; std::getline(kept, row);) {
        if (row.rfind("$ROOTPATH/c.c|", 0) != 0) {
            EXPECT_NE(now.find(row + "\n"), std::string::npos) << row << "\n" << now;
        }
    }
}

}  // namespace
}  // namespace e2e

// Odd file names and paths through the whole program: blanks, quotes, '%'
// and placeholder look-alikes, shell syntax, non-ASCII bytes, very long
// paths, and a source path given with a trailing '/'. Each name is stored
// as it is, reaches the identifier command and the diff tool as one
// argument, and nothing reaches a shell.

#include "e2e_faults.h"

#include <cstdio>

namespace e2e {
namespace {

class OddPaths : public Faults {
protected:
    void SetUp() override
    {
        Faults::SetUp();
        // Each tool appends its arguments, one per line, after a line "--".
        identLog = root + "/ident.args";
        diffLog = root + "/diff.args";
        ident = root + "/ident.sh";
        diff = root + "/diff.sh";
        writeFile(ident, "{ echo --; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } >> '" + identLog +
                             "'\nmd5sum < \"$1\" | cut -c1-32\n");
        writeFile(diff, "{ echo --; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } >> '" + diffLog +
                            "'\necho 1d0\n");
    }

    std::vector<std::string> args(const std::string& sourcePath, const std::string& file) const
    {
        return {"-op", out, "-sop", sourcePath, "-ident", "sh " + ident, "-sdt", "sh " + diff + " %BF", file};
    }

    std::string identLog, diffLog, ident, diff;
};

TEST_F(OddPaths, NamesAreStoredAndPassedAsTheyAre)
{
    const std::string names[] = {
        "with blank.c",
        "two  blanks .c",
        "quote'single.c",
        "quote\"double.c",
        "per%cent.c",
        "%BF%BB%1.c",
        "$(touch pwned).c",
        "`touch pwned`.c",
        "semi;touch pwned.c",
        "caf\xc3\xa9-\xe6\x97\xa5\xe6\x9c\xac.c",
        "-leading-dash.c",
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        QFile::remove(QString::fromStdString(database));
        QFile::remove(QString::fromStdString(identLog));
        QFile::remove(QString::fromStdString(diffLog));
        const std::string file = src + "/" + name;
        writeFile(file, lines(5));
        writeErr(errOf(file), {{file, 2, 1, 100}, {file, 4, 1, 200}});
        const RunResult first = sedimark(args(src, file));
        ASSERT_EQ(first.status, 0) << first.err;
        EXPECT_EQ(sql("SELECT FR_Name, FR_Ident FROM RF_FileReg;"), "$ROOTPATH/" + name + "|" + md5sum(file) + "\n");
        EXPECT_EQ(sql("SELECT count(*) FROM DT_Suppression;"), "2\n");
        EXPECT_EQ(readFile(identLog), "--\n" + file + "\n");

        // Changed: the diff tool gets the path as one argument.
        sql("UPDATE DT_Suppression SET SP_State = 1;");
        writeFile(file, "new\n" + lines(5));
        writeErr(errOf(file), {{file, 3, 1, 100}, {file, 5, 1, 200}});
        const RunResult second = sedimark(args(src, file));
        ASSERT_EQ(second.status, 0) << second.err;
        EXPECT_EQ(readFile(diffLog), "--\n" + file + "\n");
        EXPECT_EQ(sql("SELECT SP_Line, SP_State FROM DT_Suppression ORDER BY SP_Line;"), "3|0\n5|0\n");
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(work + "/pwned")));
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(root + "/pwned")));
        QFile::remove(QString::fromStdString(file));
    }
}

// Names with bytes that are no text in the locale's encoding (UTF-8) would
// be stored as one and the same name: such files are left out, with a log
// line, and the run goes on. (A shell wrapper passes the name: Qt's strings
// cannot carry such bytes.)
TEST_F(OddPaths, NamesThatAreNoTextAreLeftOut)
{
    const std::string good = src + "/good.c";
    const std::string first = src + "/raw\xff" "1.c", second = src + "/raw\xfe" "1.c";
    writeFile(good, lines(5));
    for (const std::string& file : {first, second}) writeFile(file, lines(5));
    writeErr(errOf(good), {{good, 2, 1, 100}, {first, 1, 1, 7}, {second, 3, 1, 8}});
    writeFile(root + "/name", good);
    writeFile(root + "/wrap.sh", "exec \"$@\" \"$(cat '" + root + "/name')\"\n");
    const RunResult run = sedimarkVia({"/bin/sh", root + "/wrap.sh"}, {"-op", out, "-po", "baseline::log=-"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(sql("SELECT FR_Name, SP_Line, SP_Message FROM RF_FileReg JOIN DT_Suppression ON SP_FileReg = FR_Primary;"),
              good + "|2|100\n");
    EXPECT_EQ(countLogText(run.out, "ERROR : file name cannot be read as text, file skipped :  " + src +
                                        "/raw\xef\xbf\xbd" "1.c"),
              1);
    // The temporary directory's removal goes through Qt's strings too.
    for (const std::string& file : {first, second}) std::remove(file.c_str());
}

// A path of about 3000 bytes (far beyond the 260 of other systems, within
// Linux's 4096).
TEST_F(OddPaths, AVeryLongPath)
{
    std::string dir = src;
    while (dir.size() < 2900) dir += "/" + std::string(200, 'd');
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dir)));
    const std::string file = dir + "/" + std::string(100, 'f') + ".c";
    writeFile(file, lines(5));
    writeErr(errOf(file), {{file, 2, 1, 100}});
    const RunResult run = sedimark(args(src, file));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(sql("SELECT FR_Name, FR_Ident FROM RF_FileReg;"),
              "$ROOTPATH" + file.substr(src.size()) + "|" + md5sum(file) + "\n");
    EXPECT_EQ(readFile(identLog), "--\n" + file + "\n");
}

// "src/" and "src" are one source path: the stored names are the same.
TEST_F(OddPaths, ASourcePathWithATrailingSlash)
{
    const std::string file = src + "/a.c";
    writeFile(file, lines(5));
    writeErr(errOf(file), {{file, 2, 1, 100}});
    for (const std::string& sourcePath : {src, src + "/", src + "//", src + "/."}) {
        SCOPED_TRACE(sourcePath);
        QFile::remove(QString::fromStdString(database));
        const RunResult run = sedimark(args(sourcePath, file));
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(sql("SELECT FR_Name FROM RF_FileReg;"), "$ROOTPATH/a.c\n");
    }
}

}  // namespace
}  // namespace e2e

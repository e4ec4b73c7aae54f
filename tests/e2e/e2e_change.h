#pragma once
// The fixture of the tests of changed files: sources under the source path,
// GNU diff against kept copies of the baselined versions as the diff tool,
// the log on standard output, and the sqlite3 shell reading back the rows.

#include "e2e_harness.h"

#include <QDir>
#include <QFile>

namespace e2e {

class Change : public Sedimark {
protected:
    void SetUp() override
    {
        Sedimark::SetUp();
        base = root + "/base";
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(base)));
    }

    // A run with the source path and GNU diff against the kept copies; the
    // log on standard output.
    RunResult baseline(const std::vector<std::string>& files, std::vector<std::string> extra = {})
    {
        std::vector<std::string> args = {"-op", out, "-sop", src, "-sdt", "diff " + base + "/%BB %BF",
                                         "-po", "baseline::log=-"};
        args.insert(args.end(), extra.begin(), extra.end());
        args.insert(args.end(), files.begin(), files.end());
        return sedimark(args);
    }

    // The same run in the merge mode: the stored files identified again and
    // their rows moved; no diagnostics file is read.
    RunResult merge(const std::vector<std::string>& files, std::vector<std::string> extra = {})
    {
        extra.insert(extra.begin(), {"-po", "baseline::GenFromHoc"});
        return baseline(files, extra);
    }

    // Keeps the current version of a source file as the baselined one.
    void keep(const std::string& name) { writeFile(base + "/" + name, readFile(src + "/" + name)); }

    // State, line, column and message of the rows of a file under the
    // source path, in line order.
    std::string rows(const std::string& name)
    {
        return sql("SELECT SP_State, SP_Line, SP_Column, SP_Message FROM DT_Suppression JOIN RF_FileReg ON "
                   "SP_FileReg = FR_Primary WHERE FR_Name = '$ROOTPATH/" +
                   name + "' ORDER BY SP_Line, SP_Column, SP_Message;");
    }

    void activate(const std::string& name, int line)
    {
        sql("UPDATE DT_Suppression SET SP_State = 1 WHERE SP_Line = " + std::to_string(line) +
            " AND SP_FileReg = (SELECT FR_Primary FROM RF_FileReg WHERE FR_Name = '$ROOTPATH/" + name + "');");
    }

    // The header h.h (lines(12)) under two source files a.c and b.c, each
    // reporting one finding in it (line 5, message 10 from a.c; line 8,
    // message 20 from b.c) and one in itself; baselined, with h.h kept and
    // its row on line 5 active.
    struct HeaderUnderTwoSources {
        std::string h, a, b;
    };
    HeaderUnderTwoSources baselineHeaderUnderTwoSources()
    {
        const HeaderUnderTwoSources files{src + "/h.h", src + "/a.c", src + "/b.c"};
        writeFile(files.h, lines(12));
        writeFile(files.a, "a\n");
        writeFile(files.b, "b\n");
        writeErr(errOf(files.a), {{files.h, 5, 1, 10}, {files.a, 1, 1, 1}});
        writeErr(errOf(files.b), {{files.h, 8, 1, 20}, {files.b, 1, 1, 1}});
        EXPECT_EQ(baseline({files.a, files.b}).status, 0);
        keep("h.h");
        activate("h.h", 5);
        return files;
    }

    // lines(10) edited: two new lines at the top, line 6 deleted (GNU diff:
    // "0a1,2" and "6d7").
    static std::string editedA()
    {
        std::string text = "new 1\nnew 2\n";
        for (int i = 1; i <= 10; ++i)
            if (i != 6)
                text += "line " + std::to_string(i) + "\n";
        return text;
    }

    std::string base;
};

}  // namespace e2e

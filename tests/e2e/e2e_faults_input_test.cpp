// Hostile diagnostics files through the whole program: every file of the
// reader's fuzz corpus and every truncation of a small valid file. The run
// never crashes, goes on with the next file, and stores from a file exactly
// what the reader accepts of it (nothing from a file it rejects).

#include "e2e_faults.h"

#include "diagnostics/M_InputTarn.h"

#include <QDirIterator>

#include <set>
#include <tuple>

namespace e2e {
namespace {

class HostileInput : public Faults {
protected:
    void SetUp() override
    {
        Faults::SetUp();
        bad = src + "/bad.c";
        good = src + "/good.c";
        writeFile(bad, lines(40));
        writeFile(good, lines(40));
        writeErr(errOf(good), {{good, 3, 1, 77}, {good, 9, 2, 78}});
    }

    // The distinct rows the reader gives for the bad file's diagnostics file.
    std::size_t acceptedRows()
    {
        const U_RefPtr<M_InputTarn> reader = readErrorFileAt(bad, errOf(bad));
        std::set<std::tuple<std::string, std::uint32_t, std::uint32_t, std::int32_t>> rows;
        if (reader)
            for (auto d = reader->diagnosticsBegin(); d != reader->diagnosticsEnd(); ++d)
                if ((*d)->location)
                    rows.emplace((*d)->location->filename().fullPathInternal(), (*d)->location->line(),
                                 (*d)->location->column(), (*d)->message);
        return rows.size();
    }

    // One run over the bad file, then the good one, on a new baseline.
    void runOver(const std::string& what)
    {
        SCOPED_TRACE(what);
        QFile::remove(QString::fromStdString(database));
        const std::size_t accepted = acceptedRows();
        const RunResult run = sedimark({"-op", out, bad, good});
        ASSERT_EQ(run.status, 0) << run.err;
        // The good file's rows, then the others' (one shell for both).
        EXPECT_EQ(sql("SELECT count(*) FROM DT_Suppression JOIN RF_FileReg ON FR_Primary = SP_FileReg "
                      "WHERE FR_Name = '" + good + "';"
                      "SELECT count(*) FROM DT_Suppression JOIN RF_FileReg ON FR_Primary = SP_FileReg "
                      "WHERE FR_Name <> '" + good + "';"),
                  "2\n" + std::to_string(accepted) + "\n");
    }

    std::string bad, good;
};

TEST_F(HostileInput, EveryFileOfTheFuzzCorpus)
{
    QDirIterator corpus(QStringLiteral(SEDIMARK_SOURCE_DIR "/fuzz/corpus/diagfile"), QDir::Files);
    int files = 0;
    while (corpus.hasNext()) {
        const std::string path = corpus.next().toStdString();
        writeFile(errOf(bad), readFile(path));
        runOver(path);
        ++files;
    }
    EXPECT_GT(files, 0);
}

TEST_F(HostileInput, EveryTruncationOfASmallValidFile)
{
    const std::string header = src + "/h.h";
    writeFile(header, lines(10));
    writeErr(errOf(bad), {{bad, 4, 1, 10}, {header, 2, 3, 11}, {bad, 30, 0, 12}});
    const std::string whole = readFile(errOf(bad));
    ASSERT_GT(whole.size(), 20u);
    for (std::size_t length = 0; length < whole.size(); ++length) {
        writeFile(errOf(bad), whole.substr(0, length));
        runOver("cut to " + std::to_string(length) + " of " + std::to_string(whole.size()) + " bytes");
    }
}

}  // namespace
}  // namespace e2e

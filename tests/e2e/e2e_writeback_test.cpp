// The write-back of suppressions into the diagnostics files (-updateerr)
// and the cross-module file (-cmaf).

#include "e2e_harness.h"
#include "err_scan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <tuple>

namespace e2e {
namespace {

using WriteBack = Sedimark;

std::string u32(std::uint32_t value)
{
    std::string bytes;
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    return bytes;
}

TEST_F(WriteBack, EachDiagnosticGainsOneKindTwoRecordAfterTheOriginalBytes)
{
    const std::string a = src + "/a.c", h = src + "/h.h";
    writeFile(a, "a\n");
    writeFile(h, "h\n");
    const std::vector<Diag> diags = {{a, 3, 4, 100}, {h, 7, 0, 2000}, {a, 3, 4, 100}, {a, 9, 1, -5}};
    writeErr(errOf(a), diags);
    const std::string original = readFile(errOf(a));

    const RunResult run = sedimark({"-op", out, "-updateerr", "-po", "baseline::log=-", a});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(countLogText(run.out, "Will be updating err files with suppressions"), 1);
    const std::string bytes = readFile(errOf(a));
    ASSERT_GT(bytes.size(), original.size());
    EXPECT_EQ(bytes.substr(0, original.size()), original);
    // The appended block starts right after the original bytes.
    EXPECT_EQ(bytes.substr(original.size(), 5), std::string("\x01\0\0\0\0", 5));

    const ScannedFile scanned = scanErrFile(bytes);
    EXPECT_EQ(scanned.version, 0x9300u);
    EXPECT_EQ(scanned.blocks, 2);
    std::vector<std::tuple<std::string, std::uint32_t, std::uint32_t, std::string>> written, expected;
    int diagnostics = 0;
    for (const ScannedRecord& record : scanned.records) {
        if (record.tag == 8) {
            EXPECT_EQ(record.block, 1);
            ++diagnostics;
            continue;
        }
        ASSERT_EQ(record.tag, 4);
        EXPECT_EQ(record.block, 2);
        EXPECT_EQ(record.kind, 2u);
        EXPECT_EQ(record.supTag, "BLSup");
        ASSERT_EQ(record.messages.size(), 1u);
        EXPECT_EQ(record.messages[0].first, record.messages[0].second);
        EXPECT_EQ(record.covered.fullPath, record.location.fullPath);
        EXPECT_EQ(record.covered.line, record.location.line);
        EXPECT_EQ(record.covered.column, record.location.column);
        EXPECT_FALSE(record.hasEnd);
        written.emplace_back(record.location.fullPath, record.location.line, record.location.column,
                             record.messages[0].first);
    }
    for (const Diag& diag : diags)
        expected.emplace_back(diag.file, diag.line, diag.column, std::to_string(diag.message));
    std::sort(written.begin(), written.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(diagnostics, 4);
    EXPECT_EQ(written, expected);

    // The project's own reader takes the file back: a second run reads it
    // and the baseline stays as it is.
    const std::string dump = sql(".dump");
    const RunResult again = sedimark({"-op", out, "-po", "baseline::log=-", a});
    ASSERT_EQ(again.status, 0);
    EXPECT_EQ(countLogText(again.out, "Parsing complete"), 1);
    EXPECT_EQ(sql(".dump"), dump);
}

TEST_F(WriteBack, AMissingDiagnosticsFileIsCreatedWithAHeaderAndAnEmptyBlock)
{
    const std::string a = src + "/a.c";
    writeFile(a, "a\n");
    const RunResult run = sedimark({"-op", out, "-updateerr", "-po", "baseline::log=-", a});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(countLogText(run.out, "ERROR : Unable to read in error file"), 1);
    EXPECT_EQ(readFile(errOf(a)), u32(0x9300) + u32(0) + std::string("\x01\0\0\0\0", 5));
}

// An old-format file cannot take a block: it stays as it is, and the run
// goes on with the next file.
TEST_F(WriteBack, AnOldFormatFileIsLeftUntouched)
{
    const std::string a = src + "/a.c", b = src + "/b.c";
    writeFile(a, "a\n");
    writeFile(b, "b\n");
    // Version 0x7900, one type-0 record: line 2, no include line, column 3
    // (stored as 2), message 77, text "x".
    const std::string old = u32(0x7900) + u32(0) + u32(0) + u32(2) + u32(0xFFFFFFFF) + u32(2) + u32(77) + u32(1) + "x";
    writeFile(errOf(a), old);
    writeErr(errOf(b), {{b, 1, 1, 5}});

    const RunResult run = sedimark({"-op", out, "-updateerr", "-po", "baseline::log=-", a, b});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readFile(errOf(a)), old);
    EXPECT_EQ(countLogText(run.out, "WARNING: Error file in an old format, not updated :  " + errOf(a)), 1);
    EXPECT_EQ(scanErrFile(readFile(errOf(b))).blocks, 2);
    EXPECT_EQ(sql("SELECT FR_Name, SP_Line, SP_Column, SP_Message FROM RF_FileReg JOIN DT_Suppression ON "
                  "SP_FileReg = FR_Primary ORDER BY FR_Primary;"),
              a + "|2|3|77\n" + b + "|1|1|5\n");
}

// Only a file that was read whole takes a block: one that could not be read
// (a directory, bytes of another format, a truncated file) is left as it
// is, the log says why, and the run goes on and stores the other files.
TEST_F(WriteBack, AFileThatCouldNotBeReadIsLeftUntouched)
{
    const std::string a = src + "/a.c", b = src + "/b.c", c = src + "/c.c", d = src + "/d.c";
    for (const std::string& source : {a, b, c, d}) writeFile(source, "x\n");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(errOf(a))));
    writeFile(errOf(b), "not a diagnostics file at all\n");
    writeErr(errOf(c), {{c, 1, 1, 5}, {c, 2, 2, 6}});
    const std::string truncated = readFile(errOf(c)).substr(0, 30);
    writeFile(errOf(c), truncated);
    writeErr(errOf(d), {{d, 1, 1, 5}});

    const RunResult run = sedimark({"-op", out, "-updateerr", "-po", "baseline::log=-", a, b, c, d});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(QFileInfo(QString::fromStdString(errOf(a))).isDir());
    EXPECT_EQ(readFile(errOf(b)), "not a diagnostics file at all\n");
    EXPECT_EQ(readFile(errOf(c)), truncated);
    EXPECT_EQ(scanErrFile(readFile(errOf(d))).blocks, 2);
    const std::string prefix = "WARNING: Error file could not be read, not updated :  ";
    EXPECT_EQ(countLogText(run.out, prefix + errOf(a) + ": not a regular file"), 1) << run.out;
    EXPECT_EQ(countLogText(run.out, prefix + errOf(b) + ": not a readable diagnostics file"), 1);
    EXPECT_EQ(countLogText(run.out, prefix + errOf(c) + ": not a readable diagnostics file"), 1);
    EXPECT_EQ(sql("SELECT FR_Name FROM RF_FileReg;"), d + "\n");
    // The reader says what is wrong with the truncated file once: it is
    // not read again for the write-back.
    std::size_t complaints = 0;
    for (std::size_t at = run.err.find("caught a R_ReadingException"); at != std::string::npos;
         at = run.err.find("caught a R_ReadingException", at + 1))
        ++complaints;
    EXPECT_EQ(complaints, 1u) << run.err;
}

// Why a file takes no block is logged where its write-back comes: after the
// file's import (its rows), before the next file is read.
TEST_F(WriteBack, AFileLeftUntouchedIsLoggedAfterItsImport)
{
    const std::string a = src + "/a.c", b = src + "/b.c", c = src + "/c.c";
    for (const std::string& source : {a, b, c}) writeFile(source, source + "\n");
    // The old format: version 0x7900, one type-0 record on line 2.
    writeFile(errOf(a), u32(0x7900) + u32(0) + u32(0) + u32(2) + u32(0xFFFFFFFF) + u32(2) + u32(77) + u32(1) + "x");
    writeFile(errOf(b), "not a diagnostics file at all\n");
    writeErr(errOf(c), {{c, 1, 1, 5}});

    const RunResult run = sedimark({"-op", out, "-updateerr", "-po", "baseline::log=-", a, b, c});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> texts = logTexts(run.out);
    const auto first = std::find(texts.begin(), texts.end(), "Reading in errfile");
    ASSERT_NE(first, texts.end()) << run.out;
    texts.erase(texts.begin(), first);
    const std::vector<std::string> expected = {
        "Reading in errfile",
        "SOURCE :  " + a,
        "OUTPUT :  " + out,
        "Parsing diagnostics",
        "Parsing complete",
        "populating db",
        "Hash :  " + md5sum(a) + " " + a,
        "adding file to filetable :  " + a,
        "WARNING: Error file in an old format, not updated :  " + errOf(a),
        "Reading in errfile",
        "SOURCE :  " + b,
        "OUTPUT :  " + out,
        "ERROR : Unable to read in error file",
        "populating db",
        "WARNING: Error file could not be read, not updated :  " + errOf(b) + ": not a readable diagnostics file",
        "Reading in errfile",
        "SOURCE :  " + c,
        "OUTPUT :  " + out,
        "Parsing diagnostics",
        "Parsing complete",
        "populating db",
        "Hash :  " + md5sum(c) + " " + c,
        "adding file to filetable :  " + c,
        "Closing database :  baseline.sup",
        "",
    };
    EXPECT_EQ(texts, expected);
}

TEST_F(WriteBack, TheCrossModuleFileIsImportedLastFromItsOwnDirectory)
{
    const std::string a = src + "/a.c", cm = root + "/cm/all.cma";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(root + "/cm")));
    writeFile(a, "a\n");
    writeFile(cm, "cm\n");
    writeErr(errOf(a), {{a, 1, 1, 1}});
    writeErr(cm + ".err", {{cm, 2, 2, 2}});
    const RunResult run = sedimark({"-op", out, "-cmaf", cm, "-updateerr", a});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(sql("SELECT FR_Name, FR_CMAF FROM RF_FileReg ORDER BY FR_Primary;"), a + "|0\n" + cm + "|1\n");
    EXPECT_EQ(scanErrFile(readFile(cm + ".err")).blocks, 2);
    // Two steps of a total of two: 50 % and then 100 %.
    const std::string half = std::string(36, '=') + ">" + std::string(35, ' ') + " 50.00%\r";
    const std::string full = std::string(70, '=') + ">  100.00%\r\n";
    EXPECT_NE(run.out.find(half), std::string::npos) << run.out;
    EXPECT_EQ(run.out.size() - full.size(), run.out.rfind(full));
}

// "-cmaf=" names no file: nothing more is imported and no diagnostics file
// is made after the working directory.
TEST_F(WriteBack, AnEmptyCrossModuleNameCountsAsNotGiven)
{
    const std::string a = src + "/a.c";
    writeFile(a, "a\n");
    writeErr(errOf(a), {{a, 1, 1, 1}});
    const RunResult run = sedimark({"-op", out, "-cmaf=", "-updateerr", "-po", "baseline::log=-", a});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(countLogText(run.out, "Reading in errfile"), 1);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(root + "/work.err")));
    EXPECT_EQ(sql("SELECT count(*) FROM RF_FileReg;"), "1\n");
    EXPECT_NE(run.out.find(std::string(70, '=') + ">  100.00%\r\n"), std::string::npos);
}

}  // namespace
}  // namespace e2e

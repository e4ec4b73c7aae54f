// The driver's log lines, log names, progress bar bytes and usage text.

#include "driver/log/DriverLog.h"
#include "driver/log/Usage.h"

#include "tests/driver/log_lines.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTemporaryDir>
#include <QThread>

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <locale>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using log_lines::messages;

// The stamp's regular expression, used to check an empty message line in full.
const char* const kStamp = log_lines::stampPattern();

// Reads the whole file in binary mode, so the text compared is exactly what was written.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(DriverLog, LinesCarryTheStampAndThePairsKeepTheirBlanks)
{
    std::ostringstream out;
    DriverLog log(out);
    log.open("-");
    EXPECT_EQ(log.mode(), logStandardOutput);
    log.log("Initialising Log");
    log.log("");
    log.logString(std::string("bytes"));
    log.logQString(QStringLiteral("qt text"));
    // The pair's parts are joined with one blank, so "DBFILE : " keeps its own trailing blank and
    // gives two blanks in a row.
    log.logPair("DBFILE : ", "baseline.sup");
    log.logPairText("Warning :", "Ident not specified - defaulting to hash of file");
    log.logPairQString("using sup file : ", QStringLiteral("a.sup"));
    log.logPairInt("count", -12);
    // Two empty parts still give the joining blank.
    log.logPair("", "");
    EXPECT_EQ(messages(out.str()),
              (std::vector<std::string>{"Initialising Log", "", "bytes", "qt text", "DBFILE :  baseline.sup",
                                        "Warning : Ident not specified - defaulting to hash of file",
                                        "using sup file :  a.sup", "count -12", " "}));
    // An empty message is the stamp and "\t : " alone, ended by '\n'.
    const std::string text = out.str();
    // The second line is the empty message. It must be exactly the stamp and "\t : " followed by
    // '\n'.
    const std::string::size_type second = text.find('\n') + 1;
    EXPECT_TRUE(std::regex_match(text.substr(second, text.find('\n', second) + 1 - second),
                                 std::regex(std::string(kStamp) + "\n")));
}

// Each line's stamp is the local time it was written at, also for the lines
// on both sides of a change of the second (the stamp's text is made again).
TEST(DriverLog, EachStampIsTheTimeOfItsLineAcrossSeconds)
{
    std::ostringstream out;
    DriverLog log(out);
    log.open("-");
    std::vector<std::pair<QDateTime, QDateTime>> bounds;
    const QDateTime start = QDateTime::currentDateTime();
    // The current second, counted from the epoch, so that a change in it can be detected.
    qint64 second = start.toMSecsSinceEpoch() / 1000;
    int changes = 0;
    // Until the second changed twice; bounded, so that a stuck clock fails.
    while (changes < 2 && start.msecsTo(QDateTime::currentDateTime()) < 60000) {
        const QDateTime before = QDateTime::currentDateTime();
        log.log("tick");
        const QDateTime after = QDateTime::currentDateTime();
        bounds.emplace_back(before, after);
        if (after.toMSecsSinceEpoch() / 1000 != second) {
            second = after.toMSecsSinceEpoch() / 1000;
            ++changes;
        }
        // A short pause keeps the number of lines and bounds small.
        QThread::msleep(3);
    }
    ASSERT_EQ(changes, 2);
    std::istringstream in(out.str());
    std::string line;
    std::size_t i = 0;
    for (; std::getline(in, line); ++i) {
        ASSERT_LT(i, bounds.size());
        // The stamp "hh:mm:ss.zzz dd/MM/yyyy" is 12 + 1 + 10 = 23 characters long.
        const QDateTime stamp =
            QDateTime::fromString(QString::fromStdString(line.substr(0, 23)), QStringLiteral("hh:mm:ss.zzz dd/MM/yyyy"));
        ASSERT_TRUE(stamp.isValid()) << line;
        // The stamp must fall between the times read just before and just after the line was
        // logged.
        EXPECT_LE(bounds[i].first, stamp) << line;
        EXPECT_LE(stamp, bounds[i].second) << line;
        EXPECT_EQ(line.substr(23), "\t : tick") << line;
    }
    // Every logged line was checked, and there is no extra line.
    EXPECT_EQ(i, bounds.size());
}

TEST(DriverLog, StampKeepsAsciiDigitsUnderALocaleWithOtherDigits)
{
    // Qt reads the system locale from the environment on its first use.
    const char* savedAll = std::getenv("LC_ALL");
    const std::string saved = savedAll ? savedAll : "";
    // Set before the DriverLog is made, so the locale is in force when the stamp is formatted.
    setenv("LC_ALL", "ar_EG.UTF-8", 1);
    std::ostringstream out;
    DriverLog log(out);
    log.open("-");
    log.log("digits");
    // The environment is restored before asserting, so a failed check does not leak the locale
    // into later tests.
    if (savedAll)
        setenv("LC_ALL", saved.c_str(), 1);
    else
        unsetenv("LC_ALL");
    // messages fails the test unless the stamp matches the digit pattern.
    EXPECT_EQ(messages(out.str()), (std::vector<std::string>{"digits"}));
}

TEST(DriverLog, NoLogWritesNothing)
{
    std::ostringstream out;
    DriverLog log(out);
    // An empty name turns the log off; later calls, closeLog included, write nothing.
    log.open("");
    EXPECT_EQ(log.mode(), logNone);
    log.log("x");
    log.logPair("a", "b");
    log.logQString(QStringLiteral("y"));
    log.closeLog();
    EXPECT_EQ(out.str(), "");
}

TEST(DriverLog, FileLogIsEmptiedOnOpenAndClosedByCloseLog)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("run.log").toStdString();
    // Old contents that opening must discard.
    std::ofstream(path) << "old contents\n";
    std::ostringstream out;
    DriverLog log(out);
    log.open(QString::fromStdString(path));
    EXPECT_EQ(log.mode(), logFile);
    log.logPair("DBFILE : ", "b.sup");
    // closeLog ends a file log, so the line logged after it is dropped.
    log.closeLog();
    EXPECT_EQ(log.mode(), logNone);
    log.log("after close");
    EXPECT_EQ(messages(readFile(path)), (std::vector<std::string>{"DBFILE :  b.sup"}));
    // A file log writes nothing to the stream given at construction.
    EXPECT_EQ(out.str(), "");
}

TEST(DriverLog, StandardOutputLogStaysOnAfterCloseLog)
{
    std::ostringstream out;
    DriverLog log(out);
    log.open("-");
    // For the "-" log, closeLog leaves the mode unchanged and later lines still appear.
    log.closeLog();
    EXPECT_EQ(log.mode(), logStandardOutput);
    log.log("still here");
    EXPECT_EQ(messages(out.str()), (std::vector<std::string>{"still here"}));
}

TEST(DriverLog, UnopenableNamesWarnOnStandardOutput)
{
    QTemporaryDir dir;
    // A directory, and a file in a directory that does not exist; neither can be opened as a log.
    const std::vector<std::string> names = {dir.path().toStdString(),
                                            dir.filePath("missing/run.log").toStdString()};
    for (const std::string& name : names) {
        std::ostringstream out;
        DriverLog log(out);
        log.open(QString::fromStdString(name));
        EXPECT_EQ(log.mode(), logNone) << name;
        log.log("nothing");
        // The stream gets only the warning, and the line logged afterwards is dropped.
        EXPECT_EQ(out.str(), "Warning: unable to open log " + name + "\n");
    }
}

TEST(DriverLog, LogAndBarShareStandardOutputInOrder)
{
    std::ostringstream out;
    DriverLog log(out);
    log.open("-");
    log.log("before");
    // The bar is written to the same stream as the log lines, in call order.
    log.showProgress(2, 1);
    log.log("after");
    const std::string text = out.str();
    const std::string::size_type bar = text.find("=>");
    EXPECT_LT(text.find("before"), bar);
    EXPECT_LT(bar, text.find("after"));
}

// A bar is the '=' run, '>', the blanks, one more blank, the percentage, '%' and '\r'. The '='
// run, '>' and the blanks make 72 characters, for example 24 + 1 + 47.
std::string bar(int equals, int blanks, const std::string& percent)
{
    return std::string(static_cast<std::size_t>(equals), '=') + ">" + std::string(static_cast<std::size_t>(blanks), ' ') +
           " " + percent + "%\r";
}

TEST(ProgressBar, Bytes)
{
    struct Case {
        int total;
        int done;
        std::string bytes;
    };
    // The table fixes the widths: 0% still shows one '=', while 99.90% and 100% both show 70.
    // Completion adds '\n' after the '\r'. A total of 0 gives only "\n" when done is 0, and
    // nothing when done is 5.
    const std::vector<Case> cases = {
        {3, 1, bar(24, 47, "33.33")},
        {3, 2, bar(48, 23, "66.67")},
        {3, 3, bar(70, 1, "100.00") + "\n"},
        {0, 0, "\n"},
        {0, 5, ""},
        {100, 0, bar(1, 70, "0.00")},
        {100, 100, bar(70, 1, "100.00") + "\n"},
        {1000, 999, bar(70, 1, "99.90")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(progressBarText(c.total, c.done), c.bytes) << c.total << " " << c.done;
        std::ostringstream out;
        DriverLog log(out);
        // The log is never opened, yet showProgress still writes the bar to the stream.
        log.showProgress(c.total, c.done);
        EXPECT_EQ(out.str(), c.bytes);
        if (c.total != 0) { // 72 characters of bar, a blank, then the digits
            ASSERT_GT(c.bytes.size(), 74u);
            // Indexes 0 to 71 hold the bar and index 72 the blank, so the first digit is at index
            // 73.
            EXPECT_EQ(c.bytes.find_first_of("0123456789"), 73u);
            EXPECT_EQ(c.bytes[72], ' ');
        }
    }
}

// A decimal comma for C++ streams, as a non-C global locale gives.
struct CommaPoint : std::numpunct<char> {
    // Makes the C++ global locale's decimal point a comma.
    char do_decimal_point() const override { return ','; }
};

TEST(ProgressBar, PercentageKeepsThePointUnderAnyLocale)
{
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    const char* chosen = nullptr;
    // Tries the C locale for a language written with a decimal comma; the chosen name is only
    // reported on failure. The empty name takes the locale from the environment.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "C.UTF-8", ""})
        if ((chosen = std::setlocale(LC_ALL, name)) != nullptr)
            break;
    // std::locale::global returns the previous global locale, which is kept here to be restored.
    const std::locale savedGlobal = std::locale::global(std::locale(std::locale::classic(), new CommaPoint));
    std::ostringstream out;
    DriverLog log(out);
    log.showProgress(3, 1);
    // With 1 of 8 done, 72 / 8 gives 9 '=' and the percentage 12.50.
    const std::string text = progressBarText(8, 1);
    // Both locales are restored before asserting, so a failure does not leave them changed.
    std::locale::global(savedGlobal);
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(out.str(), bar(24, 47, "33.33")) << (chosen ? chosen : "no locale");
    EXPECT_EQ(text, bar(9, 62, "12.50"));
}

TEST(Usage, TextAsPrinted)
{
    // Typed line by line: blanks, text, and tabs where a line is split.
    const std::string b15(15, ' ');
    // Continuation lines under a "%B" entry start with 18 blanks and then a tab.
    const std::string b18(18, ' ');
    const std::string b33(33, ' ');
    const std::vector<std::string> lines = {
        "Usage: ",
        "sedimark <product> [options] -list <filename>",
        b15 + "specify the product to use with the sedimark process",
        b15 + "where <product> is one of KVC or KVCPP,",
        b15 + "<filename> is the list file for the analysis being baselined",
        b15 + "and [options] are one or more of the following",
        "-op <path>",
        b15 + "specify the output path for the analysis",
        "-sf <filename>",
        b15 + "specify the full path to the baseline .sup file being generated",
        "-sop <path>",
        b15 + "specify the current working source path. During the baseline",
        b15 + "process this path is used to generate a non-development specific",
        b15 + "location within the baseline .sup file.  This enables the .sup",
        b15 + "to be shared across different users with different development",
        b15 + "locations.",
        "-sdt \"<tool> <options>\"",
        b15 + "specify the diff tool to use to generate the patch information",
        b15 + "between the baselined version of the source file and the",
        b15 + "current version from which the baseline is being updated.",
        b15 + "The following replacements occur as part of the <options>",
        b15 + "%BF" + "\t" + R"(full path and filename, e.g. C:\devel\proj\src\file.c)",
        b15 + "%Bf" + "\t" + "filename, e.g. file.c",
        b15 + "%BD" + "\t" + R"(full path, e.g. C:\devel\proj\src)",
        b15 + "%BR" + "\t" + "full path and filename with the source path applied,",
        b18 + "\t" + R"(e.g. $ROOTPATH\proj\src\file.c)",
        b15 + "%Br" + "\t" + "full path with the source path applied,",
        b18 + "\t" + R"(e.g. $ROOTPATH\proj\src)",
        b15 + "%BT" + "\t" + "the ident specified when the baseline was generated,",
        b18 + "\t" + "e.g. BASELINE_TAG",
        b15 + "%BB" + "\t" + "full path and filename with the source path removed,",
        b18 + "\t" + R"(e.g. proj\src\file.c)",
        b15 + "%Bb" + "\t" + R"(full path with the source path removed, e.g. proj\src)",
        R"(-ident "<cmd>" | "::tag")",
        b15 + "specify a unique identifier for the source file being baselined,",
        b15 + "where a change control system is being used this will ideally be",
        b15 + "the file version or tag.",
        b15 + "The option has two modes of operation :",
        b15 + R"(-ident "<cmd>", a command is specified and sedimark will)",
        b33 + "run the process to to obtain the source file",
        b33 + "identifier. e.g. the command could query a",
        b33 + "change control system to obtain the version.",
        b33 + "%BF as part of the command will be replaced ",
        b33 + "with the fullpath to the source filename.",
        b15 + R"(-ident "::tag", use the specified tag as the identifier.)",
        R"(-po baseline::log="<filename>")",
        b15 + "specify a log file to output processing information, this is",
        b15 + "useful for debugging the steps the sedimark is performing",
        b15 + "and to check that the baseline generation completed ",
        b15 + "successfully.",
        b15 + "a '-' used as the <filename> will output the log to STDOUT.",
    };
    // The banner is printed first, as given, followed by one empty line.
    std::string expected = "Banner line one\nBanner line two\n\n";
    for (const std::string& line : lines)
        expected += line + "\n";
    std::ostringstream err;
    // The usage text is written to the stream passed in, here standing in for standard error.
    printUsage(err, "Banner line one\nBanner line two\n");
    EXPECT_EQ(err.str(), expected);
}

} // namespace

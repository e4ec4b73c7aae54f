#pragma once
// Runs the built sedimark program as a user does: a temporary directory
// with a bin directory (holding the product's configuration file), a home
// and a working directory; the program started through `env -i` with only
// PATH, HOME and KVCPPBIN; real source files and diagnostics files. The
// sqlite3 shell and md5sum are the references for what is stored.

#include "config/files/U_Filename.h"
#include "diagnostics/M_Diagnostic.h"
#include "diagnostics/M_Output.h"
#include "diagnostics/U_LocationData.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <fstream>
#include <iostream>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

// What a run gave, as a failed test shows it: its status, then its standard
// output and standard error (each cut to its last 16 KiB: a run that logs
// on standard output may write megabytes).
inline void PrintTo(const RunResult& run, std::ostream* os)
{
    constexpr std::size_t shown = 16 * 1024;
    const auto tail = [](const std::string& text) {
        return text.size() <= shown ? text
                                    : "[" + std::to_string(text.size() - shown) + " bytes before]..." +
                                          text.substr(text.size() - shown);
    };
    *os << "status " << run.status << "\n--- standard output ---\n"
        << tail(run.out) << "\n--- standard error ---\n"
        << tail(run.err) << "\n--- end ---";
}

// One diagnostic of a diagnostics file: the file it lies in (absolute),
// line, column and message number.
struct Diag {
    std::string file;
    std::uint32_t line;
    std::uint32_t column;
    std::int32_t message;
};

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A script the tools run, executable by its owner, run by `interpreter`.
inline void writeScript(const std::string& path, const std::string& body,
                        const std::string& interpreter = "/bin/sh")
{
    writeFile(path, "#!" + interpreter + "\n" + body);
    QFile::setPermissions(QString::fromStdString(path), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The output of a program run to its end (no shell).
inline std::string capture(const QString& program, const QStringList& arguments, int* status = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000)) {
        ADD_FAILURE() << program.toStdString() << " did not finish";
        process.kill();
        process.waitForFinished(5000);
    }
    if (status)
        *status = process.exitCode();
    const QByteArray err = process.readAllStandardError();
    if (!err.isEmpty() && !status)
        ADD_FAILURE() << program.toStdString() << ": " << err.toStdString();
    return process.readAllStandardOutput().toStdString();
}

// The log texts of a standard-output log without their time stamps, in
// order; progress-bar text (which ends in '\r') is dropped.
inline std::vector<std::string> logTexts(const std::string& out)
{
    std::vector<std::string> texts;
    std::istringstream in(out);
    std::string line;
    const std::regex stamp(R"(^\d\d:\d\d:\d\d\.\d\d\d \d\d/\d\d/\d\d\d\d\t : )");
    while (std::getline(in, line)) {
        const std::size_t cr = line.rfind('\r');
        if (cr != std::string::npos)
            line.erase(0, cr + 1);
        std::smatch match;
        if (std::regex_search(line, match, stamp))
            texts.push_back(match.suffix());
    }
    return texts;
}

// How often `text` is one of the log texts.
inline int countLogText(const std::string& out, const std::string& text)
{
    int count = 0;
    for (const std::string& line : logTexts(out))
        count += line == text;
    return count;
}

// The log texts that begin with `prefix`, in order.
inline std::vector<std::string> logTextsStartingWith(const std::string& out, const std::string& prefix)
{
    std::vector<std::string> found;
    for (const std::string& text : logTexts(out))
        if (text.compare(0, prefix.size(), prefix) == 0)
            found.push_back(text);
    return found;
}

class Sedimark : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A check that fails shows the run made last before it.
        static const bool printing = [] {
            ::testing::UnitTest::GetInstance()->listeners().Append(new LastRunPrinter);
            return true;
        }();
        static_cast<void>(printing);
        s_current = this;
        ASSERT_TRUE(m_root.isValid());
        root = QDir(m_root.path()).canonicalPath().toStdString();
        bin = root + "/bin";
        home = root + "/home";
        work = root + "/work";
        src = root + "/src";
        out = root + "/out";
        for (const std::string& dir : {bin, home, work, src, out})
            ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dir)));
        // Sanitizer builds map far more address space than a data limit
        // allows: their runs go without the memory limit.
        std::string config = "#options\n";
#if defined(__SANITIZE_ADDRESS__)
        config += "-debug noVirtualMemoryLimit\n";
#endif
        writeFile(bin + "/kvcpp.cfg", config);
        database = work + "/baseline.sup";
    }

    void TearDown() override { s_current = nullptr; }

    // sedimark KVCPP <args>, in the working directory, with a clean
    // environment.
    RunResult sedimark(const std::vector<std::string>& args) { return sedimarkVia({}, args); }

    // The words that start sedimark KVCPP <args> in a clean environment,
    // after `prefix` (a wrapper that ends by running the rest).
    QStringList command(const std::vector<std::string>& args, const std::vector<std::string>& prefix = {}) const
    {
        QStringList words = {"-i", "PATH=/usr/local/bin:/usr/bin:/bin", QString::fromStdString("HOME=" + home),
                             QString::fromStdString("KVCPPBIN=" + bin)};
        for (const std::string& word : prefix) words << QString::fromStdString(word);
        words << QString::fromStdString(program) << "KVCPP";
        for (const std::string& arg : args) words << QString::fromStdString(arg);
        return words;
    }

    // Runs sedimark through `prefix` in the working directory; status -1
    // when it ended by a signal.
    RunResult sedimarkVia(const std::vector<std::string>& prefix, const std::vector<std::string>& args,
                          int waitMilliseconds = 120000)
    {
        return sedimarkWithInput(prefix, args, nullptr, waitMilliseconds);
    }

    // As sedimarkVia, with `input` (when given) written to the program's
    // standard input, a pipe closed after it; otherwise that pipe stays
    // open and empty.
    RunResult sedimarkWithInput(const std::vector<std::string>& prefix, const std::vector<std::string>& args,
                                const std::string* input, int waitMilliseconds = 120000)
    {
        QProcess process;
        process.setWorkingDirectory(QString::fromStdString(work));
        process.start("/usr/bin/env", command(args, prefix));
        if (input) {
            process.write(input->data(), qint64(input->size()));
            process.closeWriteChannel();
        }
        RunResult result;
        if (!process.waitForFinished(waitMilliseconds)) {
            ADD_FAILURE() << "sedimark did not finish";
            process.kill();
            process.waitForFinished(5000);
            return result;
        }
        result.out = process.readAllStandardOutput().toStdString();
        result.err = process.readAllStandardError().toStdString();
        result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        m_lastRun = {process.arguments().join(' ').toStdString(), result};
        m_lastRunShown = false;
        return result;
    }

    // The program the runs start: the shipped one, or a twin of it.
    std::string program = SEDIMARK_BIN;

    // The sqlite3 shell's output for `statements` on the baseline.
    std::string sql(const std::string& statements, const std::string& file = std::string())
    {
        return capture("sqlite3", {QString::fromStdString(file.empty() ? database : file),
                                   QString::fromStdString(statements)});
    }

    static std::string md5sum(const std::string& path)
    {
        return capture("md5sum", {QString::fromStdString(path)}).substr(0, 32);
    }

    // A diagnostics file written by the project's writer (a new file: the
    // header, then one block).
    static void writeErr(const std::string& path, const std::vector<Diag>& diags)
    {
        openErrorFile(path);
        for (const Diag& diag : diags) {
            U_RefPtr<M_Diagnostic> diagnostic(
                new M_Diagnostic(diag.message, createLocation(makeFileIdentity(diag.file), diag.line, diag.column)));
            sendDiagnosticUnfiltered(diagnostic);
        }
        closeOutput();
    }

    // The diagnostics file of a source file in the output directory.
    std::string errOf(const std::string& source) const
    {
        return out + "/" + source.substr(source.rfind('/') + 1) + ".err";
    }

    // Numbered lines "line 1" ... "line n", each ending with '\n'.
    static std::string lines(int count, const std::string& tag = "line")
    {
        std::string text;
        for (int i = 1; i <= count; ++i) text += tag + " " + std::to_string(i) + "\n";
        return text;
    }

    std::string root, bin, home, work, src, out, database;

private:
    // Prints, after a check that failed, the run the test made last before
    // it (its command line and PrintTo), once for each run.
    class LastRunPrinter : public ::testing::EmptyTestEventListener {
        void OnTestPartResult(const ::testing::TestPartResult& result) override
        {
            Sedimark* const test = s_current;
            if (!result.failed() || !test || test->m_lastRunShown || test->m_lastRun.first.empty())
                return;
            test->m_lastRunShown = true;
            std::cout << "The run made last: env " << test->m_lastRun.first << "\n";
            PrintTo(test->m_lastRun.second, &std::cout);
            std::cout << std::endl;
        }
    };

    // The test running now (tests run one at a time).
    static inline Sedimark* s_current = nullptr;

    QTemporaryDir m_root;
    std::pair<std::string, RunResult> m_lastRun;  // its words and what it gave
    bool m_lastRunShown = false;
};

}  // namespace e2e

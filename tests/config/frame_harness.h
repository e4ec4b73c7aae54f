#pragma once
// Runs the frame test program as a user would: a temporary bin directory
// for the configuration file, a temporary home for the rc file, a working
// directory for via and list files, and an environment given explicitly
// through `env -i`.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <fstream>
#include <map>
#include <string>
#include <vector>

struct FrameRun {
    int status = -1;
    std::string out;
    std::string err;
};

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        root = m_root.path().toStdString();
        bin = root + "/bin";
        home = root + "/home";
        work = root + "/work";
        for (const std::string& dir : {bin, home, work}) ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dir)));
        env = {{"KVCPPBIN", bin}, {"HOME", home}, {"TMP", root}};
        writeConfig("");
    }

    // The configuration file: a settings part, the "options" line, then
    // `arguments`. Sanitizer builds map far more address space than a data
    // limit allows, so there the runs go without the memory limit.
    void writeConfig(const std::string& arguments)
    {
        std::string text = "#help\nthe help line\n#options\n";
#if defined(__SANITIZE_ADDRESS__)
        text += "-debug noVirtualMemoryLimit\n";
#endif
        write(bin + "/kvcpp.cfg", text + arguments);
    }

    static void write(const std::string& path, const std::string& bytes)
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file << bytes;
    }

    // Runs the test program with `args` after the program name, in `work`,
    // through `sh -c "exec env -i ..."`. Every word is handed over as exact
    // bytes (printf escapes), whatever the locale of the test itself.
    FrameRun run(const std::vector<std::string>& args)
    {
        std::string script = "exec /usr/bin/env -i";
        for (const auto& variable : env) script += " " + shellWord(variable.first + "=" + variable.second);
        script += " " + shellWord(FRAME_TESTPROG);
        for (const std::string& arg : args) script += " " + shellWord(arg);
        QProcess process;
        process.setWorkingDirectory(QString::fromStdString(work));
        process.start("/bin/sh", QStringList() << "-c" << QString::fromLatin1(script.c_str()));
        FrameRun result;
        if (!process.waitForStarted(30000) || !process.waitForFinished(60000)) {
            ADD_FAILURE() << "the test program did not run";
            process.kill();
            process.waitForFinished(5000);
            return result;
        }
        result.out = process.readAllStandardOutput().toStdString();
        result.err = process.readAllStandardError().toStdString();
        result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        return result;
    }

    // One shell word that expands to exactly `bytes` (no trailing newline).
    static std::string shellWord(const std::string& bytes)
    {
        std::string escaped;
        for (unsigned char c : bytes) {
            bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                         std::string("._-/=+:,@").find(static_cast<char>(c)) != std::string::npos;
            if (plain) {
                escaped.push_back(static_cast<char>(c));
            } else {
                const char digits[] = {'\\', '0', static_cast<char>('0' + (c >> 6)),
                                       static_cast<char>('0' + ((c >> 3) & 7)), static_cast<char>('0' + (c & 7)), 0};
                escaped += digits;
            }
        }
        return "\"$(printf '%b' '" + escaped + "')\"";
    }

    std::string root, bin, home, work;
    std::map<std::string, std::string> env;

private:
    QTemporaryDir m_root;
};

// The test program's usage text and banner.
inline const std::string& frameUsage()
{
    static const std::string text = "usage: frame_testprog PRODUCT [options] files\n";
    return text;
}

inline const std::string& frameBanner()
{
    static const std::string text = "Frame test program 1.0\n";
    return text;
}

inline const std::string& frameContactLines()
{
    static const std::string text = "Please notify Ondrel <support@ondrel.example>\n"
                                    "attaching a code example that causes the problem, if possible.\n";
    return text;
}

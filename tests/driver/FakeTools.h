#pragma once
// Helpers for tests that run child processes: small shell scripts written
// into a temporary directory, and the texts of a log written to memory.

#include "driver/log/DriverLog.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <sstream>
#include <string>
#include <vector>

// Short waits, so that a tool that hangs fails a test in about a second.
constexpr int kShortWait = 1500;

class ToolDir {
public:
    ToolDir() { EXPECT_TRUE(m_dir.isValid()); }

    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

    // Writes an executable /bin/sh script `name` with `body` after its first line.
    QString script(const QString& name, const std::string& body)
    {
        const QString file = write(name, "#!/bin/sh\n" + body);
        QFile::setPermissions(file, QFile::permissions(file) | QFileDevice::ExeOwner);
        return file;
    }

    // Writes a file with exactly these bytes.
    QString write(const QString& name, const std::string& bytes)
    {
        const QString file = m_dir.filePath(name);
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate)) << file.toStdString();
        out.write(bytes.data(), qint64(bytes.size()));
        return file;
    }

    // The contents of a file, empty when missing.
    std::string read(const QString& name) const
    {
        QFile in(m_dir.filePath(name));
        if (!in.open(QIODevice::ReadOnly))
            return std::string();
        return in.readAll().toStdString();
    }

private:
    QTemporaryDir m_dir;
};

// A log written to memory; texts() gives each line without its time stamp.
class LogCapture {
public:
    LogCapture() { log.open("-"); }

    std::vector<std::string> texts() const
    {
        std::vector<std::string> lines;
        std::istringstream in(m_out.str());
        std::string line;
        while (std::getline(in, line)) {
            const auto at = line.find("\t : ");
            // A value that holds newlines continues on the lines after.
            if (at == std::string::npos && !lines.empty())
                lines.back() += "\n" + line;
            else
                lines.push_back(at == std::string::npos ? line : line.substr(at + 4));
        }
        return lines;
    }
    void clear() { m_out.str(std::string()); }

private:
    std::ostringstream m_out;

public:
    DriverLog log{m_out};
};

// Runs a reference program and gives its standard output.
inline QByteArray referenceOutput(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
    return process.readAllStandardOutput();
}

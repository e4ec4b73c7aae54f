#pragma once
// Helpers of the fault tests: the program run through a wrapper (a shell
// with a file-size limit, another user), started without waiting (to be
// killed), and the database compared byte for byte or by its dump.

#include "e2e_harness.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <functional>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

namespace e2e {

// Runs `args` and sends `signal` once `moment` says so (it is asked again
// and again while the run goes on, with the log's text so far); the run's
// result. A moment never met lets the run end by itself.
inline RunResult signalAt(const QStringList& command, const std::string& work, const std::string& log,
                   const std::function<bool(const std::string&)>& moment, int signal, bool& sent)
{
    QFile::remove(QString::fromStdString(log));
    QProcess process;
    process.setWorkingDirectory(QString::fromStdString(work));
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start("/usr/bin/env", command);
    EXPECT_TRUE(process.waitForStarted());
    sent = false;
    QElapsedTimer bound;
    bound.start();
    while (!process.waitForFinished(1) && bound.elapsed() < 120000) {
        if (moment(readFile(log))) {
            ::kill(static_cast<pid_t>(process.processId()), signal);
            sent = true;
            break;
        }
    }
    RunResult result;
    EXPECT_TRUE(process.state() == QProcess::NotRunning || process.waitForFinished(120000));
    result.err = process.readAllStandardError().toStdString();
    result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

class Faults : public Sedimark {
protected:
    // A shell wrapper that ignores SIGXFSZ and limits the size of every file
    // the program writes to `kib` KiB (so a write past it fails with EFBIG).
    // With `ignoreSignal` false the wrapper leaves SIGXFSZ as it found it (a
    // plain `ulimit -f`): a write past the limit then raises the signal,
    // which ends a process that does not ignore it.
    std::vector<std::string> fileSizeLimit(long kib, bool ignoreSignal = true)
    {
        const std::string script = root + "/limit.sh";
        // /bin/sh (dash) counts the limit in blocks of 512 bytes.
        writeFile(script, std::string(ignoreSignal ? "trap '' XFSZ\n" : "") + "ulimit -f " + std::to_string(2 * kib) +
                              " || exit 99\nexec \"$@\"\n");
        return {"/bin/sh", script};
    }

    // A wrapper that runs the program as the user nobody, so that file
    // permissions bind also when the tests run as root; empty when that is
    // not possible (the caller skips, saying `notAsNobody`). The runs then
    // start a copy of the program beside the test's files: the build tree
    // may lie where nobody cannot enter (a home of mode 0700).
    std::vector<std::string> asNobody()
    {
        if (::geteuid() != 0)
            return {"/usr/bin/env"};
        if (!QFileInfo::exists("/usr/bin/setpriv")) {
            notAsNobody = "running as root without setpriv: cannot run as another user";
            return {};
        }
        const std::vector<std::string> wrapper = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                                                  "--clear-groups", "--inh-caps=-all"};
        const std::string copyDir = root + "/program";
        const std::string copy = copyDir + "/" + QFileInfo(QString::fromStdString(program)).fileName().toStdString();
        if (program != copy) {
            QDir().mkpath(QString::fromStdString(copyDir));
            QFile::remove(QString::fromStdString(copy));
            if (!QFile::copy(QString::fromStdString(program), QString::fromStdString(copy))) {
                notAsNobody = "cannot copy " + program + " to " + copy;
                return {};
            }
        }
        // nobody must reach the program's directories.
        for (const std::string& dir : {root, bin, home, work, src, out, copyDir})
            QFile::setPermissions(QString::fromStdString(dir),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                      QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup);
        QFile::setPermissions(QString::fromStdString(copy), QFile::Permissions(0x7755));
        for (const std::string& dir : {home, work, out})
            QFile::setPermissions(QString::fromStdString(dir), QFile::Permissions(0x7777));
        // Whether the directories above the test's own let nobody through
        // is asked of nobody.
        QStringList check;
        for (std::size_t i = 1; i < wrapper.size(); ++i) check << QString::fromStdString(wrapper[i]);
        check << "/usr/bin/test" << "-x" << QString::fromStdString(copy);
        int status = -1;
        capture(QString::fromStdString(wrapper[0]), check, &status);
        if (status != 0) {
            notAsNobody = "the user nobody cannot reach " + copy + ": a directory above " + root +
                          " is closed to other users";
            return {};
        }
        program = copy;
        return wrapper;
    }
    std::string notAsNobody;

    // The database's bytes, or "<missing>".
    std::string bytesOf(const std::string& path) const
    {
        return QFileInfo::exists(QString::fromStdString(path)) ? readFile(path) : std::string("<missing>");
    }

    // The baseline's content as the sqlite3 shell dumps it; the shell also
    // rolls back a journal a killed run left behind.
    std::string dump() { return sql(".dump"); }

    // A first baseline over `count` source files, each with its own
    // diagnostics file of `perFile` diagnostics in itself and in a shared
    // header; returns the source paths.
    std::vector<std::string> makeSources(int count, int perFile, const std::string& stem = "s")
    {
        std::vector<std::string> sources;
        const std::string header = src + "/" + stem + "_shared.h";
        writeFile(header, lines(50, "header"));
        for (int i = 0; i < count; ++i) {
            const std::string source = src + "/" + stem + std::to_string(i) + ".c";
            writeFile(source, lines(20, "source " + std::to_string(i)));
            std::vector<Diag> diags;
            for (int d = 0; d < perFile; ++d)
                diags.push_back({d % 3 == 0 ? header : source, std::uint32_t(1 + d), std::uint32_t(d % 7),
                                 std::int32_t(100 + d % 50 + 50 * (i % 5))});
            writeErr(errOf(source), diags);
            sources.push_back(source);
        }
        return sources;
    }

    // -op out, then the sources.
    std::vector<std::string> runArgs(const std::vector<std::string>& sources,
                                     const std::vector<std::string>& options = {}) const
    {
        std::vector<std::string> args = {"-op", out};
        args.insert(args.end(), options.begin(), options.end());
        args.insert(args.end(), sources.begin(), sources.end());
        return args;
    }
};

}  // namespace e2e

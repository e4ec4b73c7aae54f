#pragma once
// Helpers of the write-back's probes: the program run with chosen system
// calls disturbed or recorded (syscall_fault_preload.cpp says what a rule
// holds), and what a diagnostics file became beside what it was.

#include "e2e_faults.h"
#include "err_scan.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <sys/stat.h>

namespace e2e {

// The header of a new diagnostics file, and the block of a file that held
// no diagnostics when it was read (a missing file's).
inline const std::string newFileHeader = std::string("\x00\x93\0\0", 4) + std::string(4, '\0');
inline const std::string emptyBlock("\x01\0\0\0\0", 5);

// The words that start the program with the fault library loaded, the
// `rules` (at most four) in force and, unless `trace` is empty, the
// durability calls recorded in that file.
inline std::vector<std::string> withSyscallFaults(const std::vector<std::string>& rules,
                                                  const std::string& trace = std::string())
{
    std::vector<std::string> words = {"/usr/bin/env", std::string("LD_PRELOAD=") + SEDIMARK_SYSCALL_FAULTS_SO,
                                      // The sanitizers' runtime accepts a library loaded before it.
                                      "ASAN_OPTIONS=verify_asan_link_order=0"};
    for (std::size_t i = 0; i < rules.size(); ++i)
        words.push_back("SEDIMARK_FAULT_" + std::to_string(i + 1) + "=" + rules[i]);
    if (!trace.empty())
        words.push_back("SEDIMARK_TRACE=" + trace);
    return words;
}

// The rule that makes the program's file system look like one without
// nameless files (FUSE mounts, some network file systems): every open with
// O_TMPFILE fails with EOPNOTSUPP.
inline const std::string noNamelessFiles = "call=open access=tmpfile times=0 errno=" + std::to_string(EOPNOTSUPP);

// What `now` is beside `before`: "as before", "before and a block of n
// records" (one more block, whole), or what else it is.
inline std::string comparedTo(const std::string& now, const std::string& before)
{
    if (now == before)
        return "as before";
    if (now.size() <= before.size() || now.compare(0, before.size(), before) != 0)
        return "not an addition to what it was (" + std::to_string(now.size()) + " bytes)";
    try {
        const ScannedFile was = scanErrFile(before), is = scanErrFile(now);
        int records = 0;
        for (const ScannedRecord& record : is.records) records += record.tag == 4 && record.block == is.blocks;
        if (is.blocks != was.blocks + 1)
            return std::to_string(is.blocks - was.blocks) + " blocks more";
        return "before and a block of " + std::to_string(records) + " records";
    } catch (const std::exception& error) {
        return std::string("unreadable: ") + error.what();
    }
}

class WriteBackProbe : public Faults {
protected:
    // A source in src with `count` diagnostics in it, and its diagnostics
    // file in `directory` (the output directory when empty); the source's
    // path.
    std::string sourceWithErr(const std::string& name, int count = 3, const std::string& directory = std::string())
    {
        const std::string source = src + "/" + name;
        writeFile(source, lines(10));
        std::vector<Diag> diags;
        for (int i = 0; i < count; ++i) diags.push_back({source, std::uint32_t(1 + i), 1, 100 + i});
        writeErr(errIn(directory, source), diags);
        return source;
    }

    // The diagnostics file of `source` in `directory` (the output directory
    // when empty).
    std::string errIn(const std::string& directory, const std::string& source) const
    {
        return directory.empty() ? errOf(source) : directory + source.substr(source.rfind('/')) + ".err";
    }

    // The "Cannot write error file" line of standard error for `path`.
    static std::string cannotWrite(const std::string& path, const std::string& reason)
    {
        return "Cannot write error file '" + path + "': " + reason + " - the file was left as it was.\n";
    }

    // The names in `directory`, hidden ones included.
    static QStringList entriesOf(const std::string& directory)
    {
        return QDir(QString::fromStdString(directory))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }

    static bool exists(const std::string& path)
    {
        struct stat info;
        return ::lstat(path.c_str(), &info) == 0;
    }

    static ino_t inodeOf(const std::string& path)
    {
        struct stat info = {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
        return info.st_ino;
    }
};

}  // namespace e2e

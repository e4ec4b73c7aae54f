#pragma once

// Long-lived processes a test starts (a tool that hangs, a job a tool
// leaves behind) carry a word of their own in their command line, so that
// the test finds and ends its own processes, and only those: other suites
// share the machine, and something outside a suite may end processes by
// their command line (every plain `sleep 600`, say).

#include <dirent.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace own_processes {

// A number `sleep` takes as about `seconds` seconds, and no other test's:
// `seconds`, then as its fraction this process's id and a count of the
// words it made, each of fixed width (so no two processes or two words
// share one).
inline std::string sleepWord(int seconds)
{
    static std::atomic<unsigned> made{0};
    char fraction[32];
    std::snprintf(fraction, sizeof fraction, "%010ld%05u", static_cast<long>(::getpid()), ++made % 100000);
    return std::to_string(seconds) + "." + fraction;
}

// The processes, not zombies, one of whose arguments is `word`.
inline std::vector<pid_t> processesWith(const std::string& word)
{
    std::vector<pid_t> found;
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return found;
    while (const dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end != '\0')
            continue;
        const std::string base = std::string("/proc/") + entry->d_name;
        std::ifstream cmdline(base + "/cmdline", std::ios::binary);
        std::ostringstream words;
        words << '\0' << cmdline.rdbuf();
        if (words.str().find('\0' + word + '\0') == std::string::npos)
            continue;
        std::ifstream statFile(base + "/stat");
        std::ostringstream stat;
        stat << statFile.rdbuf();
        const std::string text = stat.str();
        const std::size_t close = text.rfind(')');
        if (close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z')
            found.push_back(static_cast<pid_t>(pid));
    }
    ::closedir(proc);
    return found;
}

// Ends (SIGKILL) every process one of whose arguments is `word`.
inline void endProcessesWith(const std::string& word)
{
    for (const pid_t pid : processesWith(word)) ::kill(pid, SIGKILL);
}

// A word of a test's own (sleepWord) whose processes all end, when it goes,
// with the scope that holds it: what a failed case left running goes with
// the test.
class OwnWord {
public:
    explicit OwnWord(int seconds) : m_word(sleepWord(seconds)) {}
    ~OwnWord() { endProcessesWith(m_word); }
    OwnWord(const OwnWord&) = delete;
    OwnWord& operator=(const OwnWord&) = delete;
    const std::string& text() const { return m_word; }

private:
    std::string m_word;
};

}  // namespace own_processes
